/*
 * Builds one group of two check boxes and two spin boxes for each of music, advert and jingle,
 * plus a preset row, and keeps them in step with the core's mix table. Every control change goes
 * through cbmusmixClick, which reads all controls into CrossfadeSettings and sends them to the
 * playout; refresh and applyPreset go the other way through showSettings. The showing_ flag stops
 * the handler while refresh shows values the core already has.
 */
#include "app/crossfade_tab.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/preset_box.hpp"

namespace noctiva::app {

namespace {

struct CategoryNames {
    const char* caption;  // the group's caption, spaces as shown
    const char* spoken;
    const char* mixOn;
    const char* mix;
    const char* fadeOn;
    const char* fade;
    const char* group;
};

// The order is the category index used by categories_ and entryOf: 0 music, 1 advert, 2 jingle.
constexpr std::array<CategoryNames, 3> kCategories = {{
    {" Музыка ", "музыки", "cbmusmix", "musmix", "cbmusfade", "musfade", "gbMusic"},
    {" Реклама ", "рекламы", "cbadmix", "admix", "cbadfade", "adfade", "gbAdvert"},
    {" Джингл", "джингла", "cbjinmix", "jinmix", "cbjinfade", "jinfade", "gbJingle"},
}};

// Index 0 is Music, 1 Advert and anything else Jingle; callers pass 0 to 2 only.
config::MixTableEntry& entryOf(config::CrossfadeSettings& s, std::size_t category) {
    return category == 0 ? s.Music : category == 1 ? s.Advert : s.Jingle;
}
const config::MixTableEntry& entryOf(const config::CrossfadeSettings& s, std::size_t category) {
    return category == 0 ? s.Music : category == 1 ? s.Advert : s.Jingle;
}

}  // namespace

CrossfadeTab::CrossfadeTab(automation::Playout& playout, config::PresetStore& presets,
                           base::UserMessages& messages, config::Profile& profile, QWidget* parent)
    : QWidget(parent), playout_(playout), profile_(profile) {
    setObjectName(QStringLiteral("tsCrossfade"));
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        const CategoryNames& n = kCategories[i];
        // Captions hold Cyrillic text, so they are read as UTF-8; the object names are ASCII and
        // read as Latin-1.
        auto* box = new QGroupBox(QString::fromUtf8(n.caption), this);
        box->setObjectName(QString::fromLatin1(n.group));
        auto* grid = new QGridLayout(box);
        Category& c = categories_[i];
        c.mixOn = new QCheckBox(QStringLiteral("Точка микширования"), box);
        c.fadeOn = new QCheckBox(QStringLiteral("Точка автозатухания"), box);
        c.mix = new QDoubleSpinBox(box);
        c.fade = new QDoubleSpinBox(box);
        c.mixOn->setObjectName(QString::fromLatin1(n.mixOn));
        c.fadeOn->setObjectName(QString::fromLatin1(n.fadeOn));
        c.mix->setObjectName(QString::fromLatin1(n.mix));
        c.fade->setObjectName(QString::fromLatin1(n.fade));
        const QString whose = QString::fromUtf8(n.spoken);
        c.mixOn->setAccessibleName(QStringLiteral("Точка микширования ") + whose);
        c.fadeOn->setAccessibleName(QStringLiteral("Точка автозатухания ") + whose);
        c.mix->setAccessibleName(QStringLiteral("Точка микширования ") + whose + " (с)");
        c.fade->setAccessibleName(QStringLiteral("Точка автозатухания ") + whose + " (с)");
        for (QDoubleSpinBox* spin : {c.mix, c.fade}) {
            // The edit field inside is what a screen reader lands on.
            spin->findChild<QLineEdit*>()->setAccessibleName(spin->accessibleName());
            // Seconds from 0.0 to 10.0 in tenths, so a point can be 2.5 but not 2.55.
            spin->setRange(0.0, 10.0);
            spin->setSingleStep(0.1);
            spin->setDecimals(1);
            // All twelve controls share this handler; the new value passed by the signal is
            // dropped and fromControls rereads every control.
            connect(spin, &QDoubleSpinBox::valueChanged, this, &CrossfadeTab::cbmusmixClick);
        }
        for (QCheckBox* check : {c.mixOn, c.fadeOn}) {
            connect(check, &QCheckBox::toggled, this, &CrossfadeTab::cbmusmixClick);
        }
        grid->addWidget(c.mixOn, 0, 0);
        grid->addWidget(c.mix, 0, 1);
        grid->addWidget(c.fadeOn, 1, 0);
        grid->addWidget(c.fade, 1, 1);
        layout->addWidget(box);
    }

    cr_preset_ = new PresetBox(presets, config::PresetKind::Crossfade, messages,
                               {"cr_preset", "SpeedButton16", "SpeedButton17"}, this);
    // The combo and the edit field inside it, which a screen reader reaches on its own.
    cr_preset_->combo()->setAccessibleName(QStringLiteral("Пресет переходов"));
    cr_preset_->combo()->lineEdit()->setAccessibleName(QStringLiteral("Пресет переходов"));
    // A preset saved here holds the core's mix table entries 1 to 3 as they are when the record is
    // asked for, not the controls.
    cr_preset_->setCurrentRecord([this] {
        const config::MixTable& table = playout_.MixTable();
        return config::crossfadePresetBytes(
            config::CrossfadeSettings{table.entries[1], table.entries[2], table.entries[3]});
    });
    cr_preset_->setApply([this](std::span<const std::uint8_t> bytes) { applyPreset(bytes); });
    // The profile keeps the name shown, whether a preset's or "Default".
    connect(cr_preset_->combo(), &QComboBox::editTextChanged, this,
            [this](const QString& text) { profile_.Crossfade.LastPreset = text.toStdString(); });
    cr_preset_->showName(QString::fromStdString(profile_.Crossfade.LastPreset));
    layout->addWidget(cr_preset_);
    layout->addStretch(1);
}

config::CrossfadeSettings CrossfadeTab::fromControls() const {
    // Starts value-initialised; only the four fields per entry set below come from the controls, a
    // ticked switch giving 1 and an unticked one 0.
    config::CrossfadeSettings s{};
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const Category& c = categories_[i];
        config::MixTableEntry& e = entryOf(s, i);
        e.Mix = static_cast<float>(c.mix->value());
        e.Fade = static_cast<float>(c.fade->value());
        e.MixOn = c.mixOn->isChecked() ? 1 : 0;
        e.FadeOn = c.fadeOn->isChecked() ? 1 : 0;
    }
    return s;
}

void CrossfadeTab::cbmusmixClick() {
    if (showing_) {
        return;
    }
    // The core turns off a point whose value is 0.0, whatever its switch says.
    playout_.SetCrossfade(fromControls());
    // Controls changed by hand match no preset, so the row falls back to the name Default.
    cr_preset_->showName(QStringLiteral("Default"));
}

// A control emits its change signal only when its value differs, so the handler runs once per
// changed control unless showing_ is set.
void CrossfadeTab::showSettings(const config::CrossfadeSettings& settings) {
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const config::MixTableEntry& e = entryOf(settings, i);
        const Category& c = categories_[i];
        c.mix->setValue(static_cast<double>(e.Mix));
        c.fade->setValue(static_cast<double>(e.Fade));
        c.mixOn->setChecked(e.MixOn != 0);
        c.fadeOn->setChecked(e.FadeOn != 0);
    }
}

void CrossfadeTab::applyPreset(std::span<const std::uint8_t> bytes) {
    // Starts from the controls' current values, which applyCrossfadePreset then changes in place
    // from the preset bytes.
    config::CrossfadeSettings settings = fromControls();
    config::applyCrossfadePreset(bytes, settings);
    // Each control set runs the change handler, so the core follows the preset.
    showSettings(settings);
    // Sends the whole result once more: the handler ran control by control with partly updated
    // values, and not at all if the preset changed nothing.
    playout_.SetCrossfade(fromControls());
}

void CrossfadeTab::refresh() {
    // Taken before the controls change, so the name shown at the end is the profile's even if a
    // change handler had renamed the row.
    const QString lastPreset = QString::fromStdString(profile_.Crossfade.LastPreset);
    const config::MixTable& table = playout_.MixTable();
    // With showing_ set the handler returns at once, so showing the core's own values neither
    // sends them back nor resets the preset name.
    showing_ = true;
    showSettings(config::CrossfadeSettings{table.entries[1], table.entries[2], table.entries[3]});
    showing_ = false;
    cr_preset_->showName(lastPreset);
}

}  // namespace noctiva::app
