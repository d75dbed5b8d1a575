#pragma once

#include <QSet>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <vector>

#include "ui/folder_tree_model.hpp"
#include "ui/volumes.hpp"

namespace noctiva::ui {

// The folder tree: the desktop with the home folder, "/" and the mounted volumes, each folder
// read when it is expanded and forgotten when collapsed, with the playable files as leaves.
// Files and folders are dragged out as file URLs; a double click on a file is handed on
// (`DblClick`). Up and Down hold the change event back until the selection has rested for
// `changeDelay()` ms, so that running through a long list does not load every folder on the way.
// F5 reads the expanded folders again; Shift or Ctrl with Right and Left expand and collapse;
// F2 (or a click on the selected name) renames the file or folder on disk.
class TRvFolderTreeView final : public QTreeView {
    Q_OBJECT

  public:
    // The volumes of this machine.
    explicit TRvFolderTreeView(QWidget* parent = nullptr);
    // Given volumes (tests, benchmarks).
    TRvFolderTreeView(std::vector<Volume> volumes, QWidget* parent);

    FolderTreeModel& folderModel() { return model_; }

    // The path of the selected item ("" for the desktop).
    QString Directory() const { return directory_; }
    // Expands the folders along `path` (reading them as needed) and selects the deepest item
    // found; raises the change event. A path equal to the current one does nothing.
    void setDirectory(const QString& path);

    int changeDelay() const { return changeTimer_.interval(); }
    void setChangeDelay(int milliseconds) { changeTimer_.setInterval(milliseconds); }

    // Reads every expanded folder again, keeping what was expanded and selected.
    void refreshExpanded();

  signals:
    // The selection has settled on `path` (`Directory()` already tells it).
    void Change(const QString& path);
    // A file was double-clicked.
    void DblClick(const QString& path);
    // A folder or volume could not be read: the text to show the operator, once per attempt.
    void listingFailed(const QString& message);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void onListed(const QModelIndex& parent);
    // Walks from the volume holding `pendingSelect_` down as far as the rows are in, expanding
    // the next folder on the way; selects the end of the walk once nothing more is to be read.
    // `justListed` has just been read: it is not read again, even if it came out empty.
    void continueToPending(const QModelIndex& justListed = {});
    void selectQuietly(const QModelIndex& index);
    void raiseChange();

    FolderTreeModel model_;
    QString directory_;
    QTimer changeTimer_;
    bool heldBack_ = false;
    bool quiet_ = false;
    // Selecting at the end of a walk (not the operator's own move).
    bool walking_ = false;
    // The walk puts back the selection F5 took away, without a change event.
    bool refreshing_ = false;
    // What F5 and `setDirectory` are still waiting to expand and select.
    QSet<QString> pendingExpand_;
    QString pendingSelect_;
};

}  // namespace noctiva::ui
