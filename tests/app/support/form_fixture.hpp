#pragma once

// What the window tests share: a data folder of their own, recorded message boxes, tone fixtures
// and a window started on the null backend (real time, no sound), its widgets found by
// objectName.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "app/message_boxes.hpp"
#include "playlists/playlist_entry.hpp"

namespace noctiva::testing {

// Keeps every box the window would show, and answers its questions as told (No by default).
class RecordedBoxes final : public app::Boxes {
  public:
    explicit RecordedBoxes(std::shared_ptr<std::vector<std::string>> texts)
        : texts_(std::move(texts)) {}
    void showMessage(std::string_view text, std::string_view caption, base::MessageIcon) override;
    bool askYesNo(std::string_view text, std::string_view) override;
    app::Answer askYesNoCancel(std::string_view text, std::string_view) override;

  private:
    std::shared_ptr<std::vector<std::string>> texts_;
};

// A stereo 16-bit 44.1 kHz sine made with sox.
bool makeTone(const QString& path, double seconds, int frequency);

// A Master row for a file, as the list shows it.
playlists::PlaylistEntry entryFor(const QString& path);

// Types `text` into a widget as the keyboard would (QTest's key clicks take Latin-1 only).
void typeText(QWidget* widget, const QString& text);

// A template for a temporary folder under $NOCTIVA_TEST_TMP (else the system's).
QString testTmp();

// One temporary folder for a test program; `dataFolder()` is cleared before each window.
class FormFixture {
  public:
    // Makes the folder (user settings are kept under it) and `toneCount` three-second tones of 440,
    // 880, ... Hz in it.
    bool setUp(int toneCount = 3);
    // Empties the data folder and the recorded boxes.
    void reset();

    std::string dataFolder() const { return dir_->path().toStdString() + "/data/"; }
    QString path() const { return dir_->path(); }
    const std::vector<QString>& tones() const { return tones_; }
    std::vector<std::string>& boxes() { return *boxes_; }

    // A window's options: this data folder, the null backend, recorded boxes, no tray icon.
    app::FormOptions options(audio::Backend backend = audio::Backend::Null);

    // The window, shown and through its first-tick start-up; null when it did not start.
    std::unique_ptr<app::TForm1> makeWindow(audio::Backend backend = audio::Backend::Null);

    template <typename T>
    static T* find(QObject& window, const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }

    // Master holds the given files, nothing on air.
    static void fillMaster(app::TForm1& window, const std::vector<QString>& files);

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<std::vector<std::string>> boxes_ = std::make_shared<std::vector<std::string>>();
    std::vector<QString> tones_;
};

}  // namespace noctiva::testing
