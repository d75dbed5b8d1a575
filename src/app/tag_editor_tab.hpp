#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "base/user_messages.hpp"
#include "media/edited_tag.hpp"
#include "playlists/playlist.hpp"
#include "playlists/track_info.hpp"

class QTabWidget;

namespace noctiva::app {

// "Редактор тэгов": the tag of the entry selected in the current list, editable and saved into the
// file, and a line of technical information on it. After a save the entry is read again and
// shows its new name and duration.
class TagEditorTab final : public QWidget {
    Q_OBJECT
  public:
    explicit TagEditorTab(QWidget* parent);

    // What the tab works with: the boxes of the window, where durations come from and the list
    // the operator made current last (Master or Slave).
    void bind(base::UserMessages& messages, playlists::TrackInfoSource& info,
              std::function<playlists::Playlist&()> currentList);

    // The genre box: "<none>", then the genre names in table order.
    void fillGenres();
    // Shows the selected entry of the current list (or nothing when none is selected).
    void refresh();
    // "Save".
    void btSaveTagClick();

    const std::string& tagFileName() const { return tagFileName_; }
    media::TagFileKind tagFileKind() const { return tagFileKind_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showFileName();
    // The operator has changed a field since the file was shown.
    bool typing() const;
    media::EditedTag edited() const;
    void refreshEntry(playlists::Playlist& list, int index);

    base::UserMessages* messages_ = nullptr;
    playlists::TrackInfoSource* info_ = nullptr;
    std::function<playlists::Playlist&()> currentList_;
    std::string tagFileName_;
    media::TagFileKind tagFileKind_ = media::TagFileKind::None;

    QLabel* lbTagFileName_;
    QCheckBox* cbTag_;
    QLineEdit* artist_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* album_ = nullptr;
    QLineEdit* year_ = nullptr;
    QComboBox* ComboBox1_ = nullptr;
    QLineEdit* comm_ = nullptr;
    QPushButton* btSaveTag_ = nullptr;
    QLabel* mpinfo_ = nullptr;
};

// The tag editor page of the side panel.
TagEditorTab* tagEditorTab(QTabWidget* tabs);

// A path shortened to fit `width` pixels the way file dialogs shorten paths: inner folders give
// way to "..." first, so the start of the path and the file name stay readable.
QString shortenPath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace noctiva::app
