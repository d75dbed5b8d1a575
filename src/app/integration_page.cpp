/*
 * Shows three integration settings from the data folder's "system.ini" as checkboxes. load reads
 * the file, sets the boxes and remembers what it read. save compares the boxes with that and
 * writes only a changed choice, through config::WriteIntegrationSettings with boxes_. load must
 * run before save, or the comparison is against a default-constructed IntegrationSettings.
 */
#include "app/integration_page.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/message_boxes.hpp"
#include "config/output_settings.hpp"

namespace noctiva::app {

namespace {

// The caption doubles as the accessible name.
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    return box;
}

}  // namespace

IntegrationPage::IntegrationPage(std::string dataFolder, Boxes& boxes, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), boxes_(boxes) {
    setObjectName(QStringLiteral("tsIntegration"));
    auto* layout = new QVBoxLayout(this);
    cbNowPlaying_ = makeCheck(this, "cbNowPlaying",
                              QStringLiteral("Записывать «Сейчас в эфире» в файлы NowPlaying.json "
                                             "и NowPlaying.txt"));
    cbMpris_ = makeCheck(this, "cbMpris",
                         QStringLiteral("Управление с рабочего стола (мультимедийные клавиши, "
                                        "виджеты проигрывателя)"));
    cbResume_ =
        makeCheck(this, "cbResume", QStringLiteral("После сбоя возобновлять эфир без вопроса"));
    // Placed right under the now-playing checkbox it explains.
    auto* note = new QLabel(QStringLiteral("Файлы записываются в папку данных программы при "
                                           "каждом запуске трека."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(cbNowPlaying_);
    layout->addWidget(note);
    layout->addWidget(cbMpris_);
    layout->addWidget(cbResume_);
    layout->addStretch(1);
}

void IntegrationPage::load() {
    const config::IntegrationSettings settings =
        config::ReadIntegrationSettings(config::systemIniPath(dataFolder_));
    // Kept for save's comparison.
    loaded_ = settings;
    cbNowPlaying_->setChecked(settings.NowPlaying);
    cbMpris_->setChecked(settings.Mpris);
    cbResume_->setChecked(settings.ResumeWithoutAsking);
}

// Reads only the checkboxes, never the file.
config::IntegrationSettings IntegrationPage::chosen() const {
    config::IntegrationSettings settings;
    settings.NowPlaying = cbNowPlaying_->isChecked();
    settings.Mpris = cbMpris_->isChecked();
    settings.ResumeWithoutAsking = cbResume_->isChecked();
    return settings;
}

bool IntegrationPage::save() {
    const config::IntegrationSettings settings = chosen();
    if (settings == loaded_) {
        // Nothing changed: "system.ini" stays exactly as it is.
        return true;
    }
    return config::WriteIntegrationSettings(config::systemIniPath(dataFolder_), chosen(), boxes_);
}

}  // namespace noctiva::app
