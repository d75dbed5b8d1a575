#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_pages.hpp"

class QTabWidget;

namespace noctiva::automation {
class Playout;
}
namespace noctiva::base {
class UserMessages;
}
namespace noctiva::engine {
class AudioContext;
}

namespace noctiva::app {

// What the settings dialog reads and changes: the core's general options, the profile's default
// database, the output settings in force with the audio system they drive, and "system.ini".
struct SettingsTargets {
    automation::Playout& playout;
    std::string& defVault;
    engine::AudioContext& audio;
    std::string systemIni;
    base::UserMessages& messages;
    // Sets the process priority (0 idle .. 3 real-time) and returns the nice value in force.
    std::function<int(int)> applyPriority;
};

// "Настройки": the general options that the profile keeps and the output options of
// "system.ini". Made for one opening: the values are shown when it is shown, copied and written
// only by "ОК".
class TfrmSettings final : public QDialog {
    Q_OBJECT
  public:
    TfrmSettings(SettingsTargets targets, QWidget* parent);

    // A further page, shown as a tab after the built-in ones.
    void addPage(QWidget* page, const QString& title);
    // Run by "ОК" before anything is written: a check that fails (having told the operator why)
    // keeps the dialog open with everything as typed.
    void addCheck(std::function<bool()> check) { checks_.push_back(std::move(check)); }

    // Fills every control from the values in force (run each time the dialog is shown).
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (ОК, Отмена, Esc, the title bar) passes here.
    void done(int result) override;

  private:
    void tbTimeChange(int position);
    void Button1Click();
    void Button2Click();
    void Button4Click();
    // Writes "system.ini" and puts what takes effect at once in force; false when the file
    // could not be written (the operator was told, nothing changed).
    bool applyOutputSettings();

    SettingsTargets targets_;
    QTabWidget* pages_ = nullptr;
    GeneralPage general_;
    ReportPage report_;
    QuietPage quiet_;
    OutputPage output_;
    // The sample rate the list showed when the dialog opened, to tell whether the operator
    // changed it (a new rate needs a restart).
    QString shownRate_;
    bool writeFailed_ = false;
    // Further pages' checks (addCheck).
    std::vector<std::function<bool()>> checks_;
};

}  // namespace noctiva::app
