/*
 * Runs the modal settings dialog. Each time the program shows it, it loads the playout core's
 * fields and the output settings in force. On OK, the registered checks must all pass; then the
 * fields go back into the core, and the output settings are written to the system ini and applied,
 * except the sample rate. Closing warns about a restart when the shown sample rate was changed and
 * the write did not fail.
 */
#include "app/settings_dialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "automation/playout.hpp"
#include "base/user_messages.hpp"
#include "config/output_settings.hpp"
#include "engine/audio_context.hpp"

namespace noctiva::app {

namespace {

QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toCore(const QString& text) {
    return text.toUtf8().toStdString();
}

// The position in this array is the button id in the resolution group, so index 1 stands for 16
// bits.
constexpr std::array<int, 3> kResolutions = {8, 16, 32};

int resolutionItem(int bits) {
    for (std::size_t i = 0; i < kResolutions.size(); ++i) {
        if (kResolutions[i] == bits) {
            return static_cast<int>(i);
        }
    }
    // -1 for a bit depth outside the array.
    return -1;
}

// An open dialog for one kind of file, starting in the folder of the file named now.
QString chooseFile(QWidget* parent, const QString& current, const QString& filter,
                   const QString& suffix) {
    // The dialog starts in the folder of the file named now. Open mode with AnyFile lets the
    // operator name a file that does not exist yet, and the default suffix is added to a bare
    // name.
    QFileDialog dialog(parent, QString(), QFileInfo(current).absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // Returns native separators so the path reads like the others in the fields.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace

TfrmSettings::TfrmSettings(SettingsTargets targets, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      targets_(std::move(targets)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Настройки"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    // Every tab title in view at once: the dialog grows to hold them.
    pages_->setUsesScrollButtons(false);
    general_ = buildGeneralPage(pages_);
    report_ = buildReportPage(pages_);
    quiet_ = buildQuietPage(pages_);
    output_ = buildOutputPage(pages_);
    pages_->addTab(general_.page, QStringLiteral("Общие"));
    // The line-in page is not kept in a member; the dialog does not read it back on OK.
    pages_->addTab(buildLineInPage(pages_), QStringLiteral("Линейный вход"));
    pages_->addTab(report_.page, QStringLiteral("Отчет"));
    pages_->addTab(quiet_.page, QStringLiteral("Детектор тишины"));
    pages_->addTab(output_.page, QStringLiteral("Выход"));
    layout->addWidget(pages_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button3"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfrmSettings::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(general_.Button2, &QPushButton::clicked, this, &TfrmSettings::Button2Click);
    connect(quiet_.Button4, &QPushButton::clicked, this, &TfrmSettings::Button4Click);
    connect(quiet_.tbTime, &QSlider::valueChanged, this, &TfrmSettings::tbTimeChange);
    // Remembers the rate shown at construction; FormShow replaces it on each show so done compares
    // against that show.
    shownRate_ = output_.ComboBox1->currentText();
}

// Extra pages are added after the built-in ones.
void TfrmSettings::addPage(QWidget* page, const QString& title) {
    pages_->addTab(page, title);
}

void TfrmSettings::showEvent(QShowEvent* event) {
    // Spontaneous shows, such as restoring the window, keep unconfirmed edits; a show by the
    // program reloads every field from the core.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmSettings::FormShow() {
    const automation::Playout& core = targets_.playout;
    const config::OutputSettings& inForce = targets_.audio.Settings();
    general_.edAdvert->setText(fromCore(core.ID_A));
    general_.edJingl->setText(fromCore(core.ID_J));
    general_.edDefVault->setText(fromCore(targets_.defVault));
    general_.autotag->setChecked(core.AutoupdateTag);
    checkOnly(general_.RadioGroup1, inForce.Priority);
    report_.cbReport->setChecked(core.Report);
    quiet_.cbQuiet->setChecked(core.Quiet.QuietOn);
    quiet_.tbTime->setValue(core.Quiet.QuietInterval);
    // Called directly because setValue emits no valueChanged when the value is already there,
    // which would leave the label stale.
    tbTimeChange(quiet_.tbTime->value());
    // Actions 2 and 3 pick their buttons; every other stored value shows as the first button.
    switch (core.Quiet.QuietAction) {
        case 2:
            quiet_.RadioButton2->setChecked(true);
            break;
        case 3:
            quiet_.RadioButton3->setChecked(true);
            break;
        default:
            quiet_.RadioButton1->setChecked(true);
            break;
    }
    quiet_.edList->setText(fromCore(core.Quiet.QuietList));
    output_.ComboBox1->setCurrentIndex(
        output_.ComboBox1->findText(QString::number(inForce.SampleRate)));
    shownRate_ = output_.ComboBox1->currentText();
    checkOnly(output_.RadioGroup2, resolutionItem(inForce.Resolution));
    checkOnly(output_.RadioGroup3, inForce.Lg ? 1 : 0);
    // Reset so a failed write from an earlier OK does not suppress this session's warning.
    writeFailed_ = false;
}

void TfrmSettings::tbTimeChange(int position) {
    // Example: 125 seconds shows as "02 m 05 s".
    quiet_.Label5->setText(QString::asprintf("%.2d m %.2d s", position / 60, position % 60));
}

void TfrmSettings::Button1Click() {
    // Each registered check runs in turn; the first to fail leaves the dialog open and nothing
    // written.
    for (const auto& check : checks_) {
        if (!check()) {
            return;
        }
    }
    automation::Playout& core = targets_.playout;
    core.ID_J = toCore(general_.edJingl->text());
    core.ID_A = toCore(general_.edAdvert->text());
    targets_.defVault = toCore(general_.edDefVault->text());
    core.AutoupdateTag = general_.autotag->isChecked();
    core.Report = report_.cbReport->isChecked();
    core.Quiet.QuietOn = quiet_.cbQuiet->isChecked();
    core.Quiet.QuietInterval = quiet_.tbTime->value();
    core.Quiet.QuietAction = quiet_.RadioButton1->isChecked()   ? 1
                             : quiet_.RadioButton2->isChecked() ? 2
                                                                : 3;
    core.Quiet.QuietList = toCore(quiet_.edList->text());
    // The dialog closes even if the output write fails; the flag only stops done from announcing a
    // restart.
    writeFailed_ = !applyOutputSettings();
    accept();
}

bool TfrmSettings::applyOutputSettings() {
    const config::OutputSettings inForce = targets_.audio.Settings();
    config::OutputSettings chosen = inForce;
    // A group or list with nothing chosen (the stored value was none of its items) keeps the
    // stored value rather than writing an empty or made-up one.
    if (output_.ComboBox1->currentIndex() >= 0) {
        chosen.SampleRate = output_.ComboBox1->currentText().toInt();
    }
    if (general_.RadioGroup1->checkedId() >= 0) {
        chosen.Priority = general_.RadioGroup1->checkedId();
    }
    // With no button checked the id is -1, so Lg is false and the curve is linear.
    chosen.Lg = output_.RadioGroup3->checkedId() == 1;
    if (const int item = output_.RadioGroup2->checkedId(); item >= 0) {
        chosen.Resolution = kResolutions[static_cast<std::size_t>(item)];
    }
    if (!config::WriteOutputSettings(targets_.systemIni, chosen, targets_.messages)) {
        return false;
    }
    // The device keeps the rate it was opened with until the next start; the decks' timing is
    // reckoned in it.
    config::OutputSettings next = chosen;
    // Example: stored 44100, 48000 chosen. The ini gets 48000, but the running settings keep 44100
    // until the next start.
    next.SampleRate = inForce.SampleRate;
    targets_.audio.SetSettings(next);
    targets_.applyPriority(next.Priority);
    targets_.audio.Audio().setVolumeCurve(next.Lg ? audio::VolumeCurve::Logarithmic
                                                  : audio::VolumeCurve::Linear);
    return true;
}

void TfrmSettings::done(int result) {
    // A new sample rate is only used from the next start, whichever way the dialog closes; a
    // rate that could not be stored is not promised.
    if (!writeFailed_ && output_.ComboBox1->currentText() != shownRate_) {
        targets_.messages.showMessage("Настройки вступят в силу после перезапуска программы", "",
                                      base::MessageIcon::Warning);
    }
    QDialog::done(result);
}

void TfrmSettings::Button2Click() {
    // Only the chosen path goes into the field; cancelling keeps the old path.
    const QString file =
        chooseFile(this, general_.edDefVault->text(), QStringLiteral("Database files (*.dfs)"),
                   QStringLiteral("dfs"));
    if (!file.isEmpty()) {
        general_.edDefVault->setText(file);
    }
}

void TfrmSettings::Button4Click() {
    const QString file = chooseFile(this, quiet_.edList->text(),
                                    QStringLiteral("M3U Playlist (*.m3u)"), QStringLiteral("m3u"));
    if (!file.isEmpty()) {
        quiet_.edList->setText(file);
    }
}

}  // namespace noctiva::app
