/*
 * A folder tree over FolderTreeModel whose folders are read asynchronously: expanding a node asks
 * the model to list it, and the model's listed signal drives onListed. setDirectory and
 * refreshExpanded set pendingSelect_, and continueToPending walks from the best-matching volume
 * down one path part at a time, stopping at each unread folder until its rows arrive. The flags
 * quiet_, walking_ and heldBack_ decide whether a change of current item raises Change at once,
 * after the one-second timer, or not at all. Double-clicking an audio file raises DblClick.
 */
#include "ui/sh_view.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

namespace noctiva::ui {

namespace {

using Kind = FolderTreeModel::Kind;

// "/a/b//" becomes "/a/b"; a lone "/" is kept by the size check.
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/')) {
        path.chop(1);
    }
    return path;
}

// Matches only on whole path parts: "/music" contains "/music/rock" but not "/musicbox".
bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

}  // namespace

TRvFolderTreeView::TRvFolderTreeView(QWidget* parent)
    : TRvFolderTreeView(mountedVolumes(), parent) {}

TRvFolderTreeView::TRvFolderTreeView(std::vector<Volume> volumes, QWidget* parent)
    : QTreeView(parent), model_(std::move(volumes)) {
    setModel(&model_);
    setHeaderHidden(true);
    // Every row one line high: the view then lays out a folder of thousands of files without
    // measuring each row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Used to delay Change until arrow-key stepping has rested for a second.
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(1000);
    connect(&changeTimer_, &QTimer::timeout, this, &TRvFolderTreeView::raiseChange);
    // The rows arrive later through the model's listed signal.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        model_.setOpen(index, true);
        model_.listFolder(index);
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { model_.forget(index); });
    connect(&model_, &FolderTreeModel::listed, this, &TRvFolderTreeView::onListed);
    connect(&model_, &FolderTreeModel::listingFailed, this, [this](const QModelIndex& index) {
        emit listingFailed(
            QStringLiteral("В дисководе %1 нет диска.").arg(model_.volumeRootOf(index)));
    });
    const QModelIndex desktop = model_.desktopIndex();
    expand(desktop);
    // The tree opens on the first volume, the home folder.
    const QModelIndex first = model_.index(0, 0, desktop);
    // Quiet, so no Change is raised while the view is being built.
    selectQuietly(first.isValid() ? first : desktop);
}

void TRvFolderTreeView::setDirectory(const QString& path) {
    const QString target = withoutTrailingSlash(path);
    if (target.isEmpty() || target == directory_) {
        return;
    }
    // A new target replaces a refresh in progress, so the walk's end raises Change through
    // setCurrentIndex.
    refreshing_ = false;
    pendingSelect_ = target;
    continueToPending();
}

void TRvFolderTreeView::refreshExpanded() {
    pendingExpand_.clear();
    const QModelIndex desktop = model_.desktopIndex();
    // Records every open folder by path, recursively, because the indexes are lost once their
    // volume collapses.
    const std::function<void(const QModelIndex&)> remember = [&](const QModelIndex& parent) {
        for (int row = 0; row < model_.rowCount(parent); ++row) {
            const QModelIndex child = model_.index(row, 0, parent);
            if (isExpanded(child)) {
                pendingExpand_.insert(model_.pathOf(child));
                remember(child);
            }
        }
    };
    remember(desktop);
    const QString selected = directory_;
    quiet_ = true;
    // Each open volume is collapsed and expanded, so it is read again. quiet_ keeps the selection
    // moves this causes from raising Change, and the volume itself is not in pendingExpand_
    // because it is expanded here.
    for (int row = 0; row < model_.rowCount(desktop); ++row) {
        const QModelIndex volume = model_.index(row, 0, desktop);
        if (isExpanded(volume)) {
            pendingExpand_.remove(model_.pathOf(volume));
            collapse(volume);
            expand(volume);
        }
    }
    quiet_ = false;
    // The selection is put back once its folder has been read again; until then the tree still
    // tells the old path.
    directory_ = selected;
    pendingSelect_ = selected;
    refreshing_ = true;
    continueToPending();
}

void TRvFolderTreeView::continueToPending(const QModelIndex& justListed) {
    if (pendingSelect_.isEmpty()) {
        return;
    }
    const QModelIndex desktop = model_.desktopIndex();
    QModelIndex node;
    // The longest containing root wins: for "/home/a/x" with volumes "/" and "/home", "/home"
    // (size 5) beats "/" (size 1).
    qsizetype best = -1;
    for (int row = 0; row < model_.rowCount(desktop); ++row) {
        const QModelIndex volume = model_.index(row, 0, desktop);
        const QString root = model_.pathOf(volume);
        if (isInside(pendingSelect_, root) && root.size() > best) {
            node = volume;
            best = root.size();
        }
    }
    if (!node.isValid()) {
        pendingSelect_.clear();
        return;
    }
    for (;;) {
        const QString here = model_.pathOf(node);
        // The walk ends at the target, or at an audio file, which has no children.
        if (here == pendingSelect_ || model_.kindOf(node) == Kind::AudioFile) {
            break;
        }
        if (!model_.isListed(node)) {
            if (node == justListed) {
                break;  // just read: unreadable or empty, as deep as the walk gets
            }
            // Read it first; the walk goes on when its rows are in.
            expand(node);
            model_.listFolder(node);
            return;
        }
        // For target "/home/a/b" at "/home", mid gives "/a/b" and the first non-empty part is "a",
        // which is matched against each child's display text.
        const QString next =
            pendingSelect_.mid(here.size()).section('/', 0, 0, QString::SectionSkipEmpty);
        QModelIndex found;
        for (int row = 0; row < model_.rowCount(node); ++row) {
            const QModelIndex child = model_.index(row, 0, node);
            if (model_.data(child).toString() == next) {
                found = child;
                break;
            }
        }
        if (!found.isValid()) {
            break;  // the deepest part that exists
        }
        node = found;
    }
    const QString wanted = pendingSelect_;
    // Cleared before selecting, so currentChanged sees no walk in progress.
    pendingSelect_.clear();
    if (refreshing_) {
        refreshing_ = false;
        selectQuietly(node);
        // The node's path now sits in directory_ by way of currentChanged; if the walk stopped
        // short of the wanted path, it is reported.
        if (directory_ != wanted) {
            emit Change(directory_);  // the selected folder is gone
        }
    } else {
        // Marks the move as the program's own, so currentChanged raises Change without treating it
        // as the operator navigating.
        walking_ = true;
        setCurrentIndex(node);
        walking_ = false;
    }
    scrollTo(node);
}

void TRvFolderTreeView::onListed(const QModelIndex& parent) {
    // A volume that listed nothing is closed again.
    if (model_.kindOf(parent) == Kind::Volume && model_.rowCount(parent) == 0) {
        collapse(parent);
    }
    // Folders remembered by refreshExpanded are reopened as their parents' rows arrive; each
    // expand starts another listing, so the restore goes down one level at a time.
    if (!pendingExpand_.isEmpty()) {
        for (int row = 0; row < model_.rowCount(parent); ++row) {
            const QModelIndex child = model_.index(row, 0, parent);
            if (pendingExpand_.remove(model_.pathOf(child))) {
                expand(child);
            }
        }
    }
    // The listed parent is passed on so the walk can tell a folder that was just read and came
    // back empty.
    continueToPending(parent);
}

void TRvFolderTreeView::selectQuietly(const QModelIndex& index) {
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
}

void TRvFolderTreeView::raiseChange() {
    // Reports directory_ as it stands when the timer fires.
    emit Change(directory_);
}

void TRvFolderTreeView::keyPressEvent(QKeyEvent* event) {
    // Other modifiers, such as the keypad flag, are ignored.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_F5 && mods == Qt::NoModifier) {
        refreshExpanded();
        event->accept();
        return;
    }
    // Shift or Ctrl with Right/Left opens or closes the current folder without moving the
    // selection.
    if ((key == Qt::Key_Right || key == Qt::Key_Left) &&
        (mods == Qt::ShiftModifier || mods == Qt::ControlModifier)) {
        const QModelIndex index = currentIndex();
        if (index.isValid()) {
            if (key == Qt::Key_Right) {
                expand(index);
            } else {
                collapse(index);
            }
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Arrow steps are held back: currentChanged restarts the timer on each step, so holding a
        // key raises Change once.
        heldBack_ = true;
        QTreeView::keyPressEvent(event);
        heldBack_ = false;
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TRvFolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (previous.isValid()) {
        // Records whether the folder being left is still open; the new current folder is marked
        // open.
        model_.setOpen(previous, isExpanded(previous));
    }
    model_.setOpen(current, true);
    if (!quiet_ && !walking_) {
        // The operator went elsewhere: an unfinished walk must not pull the selection back.
        pendingSelect_.clear();
        refreshing_ = false;
    }
    const QString path = model_.pathOf(current);
    const bool moved = path != directory_;
    // Kept up to date even for quiet moves, so directory_ always follows the current item.
    directory_ = path;
    if (quiet_) {
        return;
    }
    if (heldBack_) {
        // Restarted by every step, raised once the selection has rested.
        changeTimer_.start();
        return;
    }
    // Also raised when a held-back change is still pending for the same folder; the timer is
    // stopped so it does not fire a second time.
    if (moved || changeTimer_.isActive()) {
        changeTimer_.stop();
        emit Change(directory_);
    }
}

void TRvFolderTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only audio files raise DblClick; for folders the base handling is all there is.
    if (index.isValid() && model_.kindOf(index) == Kind::AudioFile) {
        emit DblClick(model_.pathOf(index));
    }
}

}  // namespace noctiva::ui
