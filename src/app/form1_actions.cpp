// The actions of the window, the main menu, the tool bar and the pop-up menus.
#include <QApplication>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/form1.hpp"
#include "app/menu_letters.hpp"
#include "ui/main_menu_xp.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

// Makes one action owned by the window and adds it to the window itself, so its shortcut works
// even when the action sits in no visible menu or tool bar. The object name lets tests and the
// rest of the window find it. A null icon leaves the action without an image, and an empty key
// sequence leaves it without a shortcut.
QAction* TForm1::addAction(const char* name, const QString& caption, const char* icon,
                           const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (icon != nullptr) {
        // The icon comes from the resources by its stem, so "save" becomes ":/icons/save.svg".
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcuts work wherever the focus is in the window.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // The hint shown on the tool bar and read by screen readers: the caption without its
    // padding and its dots where there is no hint of its own.
    QString hint = caption.trimmed();
    // For example, "Открыть..." gives the hint "Открыть", and "Сохранить       " loses its padding
    // to give "Сохранить". A caller that wants another hint overwrites the tool tip after this
    // returns.
    hint.remove(QStringLiteral("..."));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // The window-wide shortcut context needs the action to belong to a widget of the window;
    // adding it to the window itself gives it one.
    QWidget::addAction(action);
    return action;
}

// Fills every action pointer that buildMenus, buildToolBar and buildPopupMenus read, so it has to
// run before them.
void TForm1::buildActions() {
    aNew_ =
        addAction("aNew", QStringLiteral("Создать"), "new", QKeySequence(QStringLiteral("Ctrl+N")));
    aOpen_ = addAction("aOpen", QStringLiteral("Открыть..."), "open",
                       QKeySequence(QStringLiteral("Ctrl+O")));
    aSave_ = addAction("aSave", QStringLiteral("Сохранить       "), "save",
                       QKeySequence(QStringLiteral("Ctrl+S")));
    aSaveAs_ = addAction("aSaveAs", QStringLiteral("Сохранить как..."), "saveas");
    aHelpContent_ = addAction("aHelpContent", QStringLiteral("Содержание"), "help",
                              QKeySequence(QStringLiteral("F1")));
    // F1 gets a hint of its own in place of the one made from its caption. Later setToolTip calls
    // do the same for undo, redo and the file, playlist and find actions.
    aHelpContent_->setToolTip(QStringLiteral("Вызов справки"));
    aHelpContent_->setStatusTip(QStringLiteral("Вызов справки"));
    aEditCut_ = addAction("aEditCut", QStringLiteral("Вырезать"), "cut",
                          QKeySequence(QStringLiteral("Ctrl+X")));
    aEditCopy_ = addAction("aEditCopy", QStringLiteral("Копировать"), "copy",
                           QKeySequence(QStringLiteral("Ctrl+C")));
    aEditPaste_ = addAction("aEditPaste", QStringLiteral("Вставить"), "paste",
                            QKeySequence(QStringLiteral("Ctrl+V")));
    aEditUndo_ = addAction("aEditUndo", QStringLiteral("Отменить"), "undo",
                           QKeySequence(QStringLiteral("Ctrl+Z")));
    aEditUndo_->setToolTip(QStringLiteral("Отмена последнего действия"));
    aEditUndo_->setStatusTip(QStringLiteral("Отмена последнего действия"));
    aEditRedo_ = addAction("aEditRedo", QStringLiteral("Повторить"), "redo",
                           QKeySequence(QStringLiteral("Ctrl+Y")));
    aEditRedo_->setToolTip(QStringLiteral("Повтор отмененного действия"));
    aEditRedo_->setStatusTip(QStringLiteral("Повтор отмененного действия"));
    // Redo starts disabled and hidden, and updateActions sets it disabled again on every refresh.
    aEditRedo_->setEnabled(false);
    aEditRedo_->setVisible(false);
    aSettings_ = addAction("aSettings", QStringLiteral("Настройки..."), "settings");
    // The transport buttons show images only; their hints name them for the operator and for
    // screen readers.
    aPlay_ = addAction("aPlay", QStringLiteral("Воспроизведение"), "play");
    aPause_ = addAction("aPause", QStringLiteral("Пауза"), "pause");
    aStop_ = addAction("aStop", QStringLiteral("Стоп"), "stop");
    aNextTrack_ = addAction("aNextTrack", QStringLiteral("Следующий трек"), "next");
    aPrevTrack_ = addAction("aPrevTrack", QStringLiteral("Предыдущий трек"), "prev");
    aEditDel_ = addAction("aEditDel", QStringLiteral("Удалить"), "delete");
    aEditDelAll_ = addAction("aEditDelAll", QStringLiteral("Удалить все"), "deleteall",
                             QKeySequence(QStringLiteral("Ctrl+Del")));
    // Select all has no icon and no tool bar button. Its Ctrl+A still works anywhere in the window
    // because addAction puts it on the window.
    aSelectAll_ = addAction("N37", QStringLiteral("Выделить все"), nullptr,
                            QKeySequence(QStringLiteral("Ctrl+A")));
    aAddFile_ = addAction("N25", QStringLiteral("Добавить файл..."), "addfile");
    aAddFile_->setToolTip(QStringLiteral("Добавить файл"));
    aInsertPlaylist_ = addAction("N47", QStringLiteral("Вставить плейлист..."), "insertlist");
    aInsertPlaylist_->setToolTip(QStringLiteral("Вставить плейлист"));
    aFind_ = addAction("N27", QStringLiteral("Поиск..."), "find",
                       QKeySequence(QStringLiteral("Ctrl+F")));
    aFind_->setToolTip(QStringLiteral("Поиск"));
    cbCenterList_ = addAction("cbCenterList", QStringLiteral("Центровка плейлиста"), nullptr);
    cbCenterList_->setCheckable(true);
    // The toggles write straight into the playout core's flags through playout_, so the core has
    // to exist before the operator can toggle them.
    connect(cbCenterList_, &QAction::toggled, this, [this](bool on) { playout_->CenterList = on; });
    brOneTrack_ = addAction("brOneTrack", QStringLiteral("Только один трек"), nullptr);
    brOneTrack_->setCheckable(true);
    // The check is set before the toggled signal is connected, so this starting state is not
    // passed to the core through the lambda.
    brOneTrack_->setChecked(true);
    connect(brOneTrack_, &QAction::toggled, this, [this](bool on) { playout_->brOneTrack = on; });
    SlaveToMaster_ = addAction("SlaveToMaster", QStringLiteral("Slave to Master"), nullptr);
    // Hidden, it appears only in the list pop-up menu that buildPopupMenus fills.
    SlaveToMaster_->setVisible(false);
    // Nine recent-list slots, h1 to h9 and captioned 1 to 9, start hidden. Each passes its
    // zero-based index to h9Click, so h1 calls h9Click(0).
    for (int k = 0; k < 9; ++k) {
        history_[static_cast<std::size_t>(k)] =
            addAction(QStringLiteral("h%1").arg(k + 1).toLatin1().constData(),
                      QString::number(k + 1), nullptr);
        history_[static_cast<std::size_t>(k)]->setVisible(false);
        connect(history_[static_cast<std::size_t>(k)], &QAction::triggered, this,
                [this, k] { h9Click(k); });
    }
    // Names, icons, data and the jingle played are all one-based. With k = 0 the action is jin1,
    // its icon is jingle1.svg, its data is 1 and it calls PlayJingl(1).
    for (int k = 0; k < 9; ++k) {
        QAction* jingle = addAction(QStringLiteral("jin%1").arg(k + 1).toLatin1().constData(),
                                    QString::number(k + 1), nullptr);
        jingle->setIcon(QIcon(QStringLiteral(":/icons/jingle%1.svg").arg(k + 1)));
        jingle->setToolTip(QStringLiteral("Джингл %1").arg(k + 1));
        jingle->setData(k + 1);
        connect(jingle, &QAction::triggered, this, [this, k] { playout_->PlayJingl(k + 1); });
        jingles_[static_cast<std::size_t>(k)] = jingle;
    }
    // Editing shortcuts act on the lists; the actions' enable rules keep them off elsewhere.
    connect(qApp, &QGuiApplication::focusObjectChanged, this, [this] { updateActions(); });
}

// Builds the menu bar from the actions made in buildActions. Each menu and each item made here
// gets an object name so it can be found by name.
void TForm1::buildMenus() {
    MainMenuXP1_ = new ui::TMainMenuXP(this);
    MainMenuXP1_->setObjectName(QStringLiteral("MainMenuXP1"));
    setMenuBar(MainMenuXP1_);

    QMenu* file = MainMenuXP1_->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("mFile"));
    file->addActions({aNew_, aOpen_, aSave_, aSaveAs_});
    file->addSeparator();
    // All nine history slots go between the two separators, whether they are shown or hidden.
    for (QAction* h : history_) {
        file->addAction(h);
    }
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("N20"));
    // Exit goes through close(), so the window's closeEvent runs just as it does for the title
    // bar's close button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = MainMenuXP1_->addMenu(QStringLiteral("&Правка"));
    edit->setObjectName(QStringLiteral("mEdit"));
    edit->addActions({aEditUndo_, aEditRedo_});
    edit->addSeparator();
    edit->addActions({aEditCut_, aEditCopy_, aEditPaste_, aSelectAll_});
    edit->addSeparator();
    edit->addActions({aEditDel_, aEditDelAll_});

    QMenu* view = MainMenuXP1_->addMenu(QStringLiteral("&Вид"));
    view->setObjectName(QStringLiteral("mView"));
    QAction* font = view->addAction(QStringLiteral("Шрифт..."));
    font->setObjectName(QStringLiteral("N21"));
    connect(font, &QAction::triggered, this, &TForm1::N21Click);
    view->addAction(cbCenterList_);

    QMenu* playlist = MainMenuXP1_->addMenu(QStringLiteral("П&лейлист"));
    playlist->setObjectName(QStringLiteral("mPlaylist"));
    QAction* generate = playlist->addAction(QStringLiteral("Создать..."));
    generate->setObjectName(QStringLiteral("startgen"));
    generate->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    // Wired with the companions (form1_companions.cpp).
    playlist->addAction(aAddFile_);
    QAction* randomize = playlist->addAction(QStringLiteral("Randomize"));
    randomize->setObjectName(QStringLiteral("Randomize1"));
    // Randomize reorders through the list set and then runs afterEdit, so the window catches up
    // with the new order.
    connect(randomize, &QAction::triggered, this, [this] {
        lists_.randomize();
        afterEdit();
    });
    playlist->addAction(aInsertPlaylist_);
    QAction* notes = playlist->addAction(QStringLiteral("Блокнот... (T)"));
    notes->setObjectName(QStringLiteral("N49"));
    connect(notes, &QAction::triggered, this, &TForm1::N49Click);
    playlist->addSeparator();
    playlist->addAction(aFind_);

    QMenu* database = MainMenuXP1_->addMenu(QStringLiteral("&Музыкальная база"));
    database->setObjectName(QStringLiteral("mDatabase"));
    QAction* startDb = database->addAction(QStringLiteral("Запустить"));
    startDb->setObjectName(QStringLiteral("N34"));
    startDb->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));

    QMenu* jingles = MainMenuXP1_->addMenu(QStringLiteral("&Джинглы"));
    jingles->setObjectName(QStringLiteral("mJingles"));
    for (QAction* j : jingles_) {
        jingles->addAction(j);
    }
    jingles->addSeparator();
    QAction* assign = jingles->addAction(QStringLiteral("Назначить..."));
    assign->setObjectName(QStringLiteral("N30"));
    connect(assign, &QAction::triggered, this, &TForm1::N30Click);

    QMenu* settings = MainMenuXP1_->addMenu(QStringLiteral("&Настройки"));
    settings->setObjectName(QStringLiteral("mSettings"));
    QAction* saveProfile = settings->addAction(QStringLiteral("Сохранить профиль"));
    saveProfile->setObjectName(QStringLiteral("N33"));
    connect(saveProfile, &QAction::triggered, this, &TForm1::saveProfileClick);
    QAction* saveProfileAs = settings->addAction(QStringLiteral("Сохранить профиль как..."));
    saveProfileAs->setObjectName(QStringLiteral("mSaveProfileAs"));
    connect(saveProfileAs, &QAction::triggered, this, &TForm1::mSaveProfileAsClick);
    // The submenu is left empty here.
    profileMenu_ = settings->addMenu(QStringLiteral("Загрузить профиль"));
    profileMenu_->setObjectName(QStringLiteral("mLoadProfile"));
    settings->addAction(aSettings_);
    // Settings is connected here, not in buildActions. This one connection serves both the menu
    // item and the tool bar button, since they share the action.
    connect(aSettings_, &QAction::triggered, this, &TForm1::aSettingsExecute);

    QMenu* help = MainMenuXP1_->addMenu(QStringLiteral("&Справка"));
    help->setObjectName(QStringLiteral("mHelp"));
    help->addAction(aHelpContent_);
    QAction* hotKeys = help->addAction(QStringLiteral("Горячие клавиши"));
    hotKeys->setObjectName(QStringLiteral("N48"));
    connect(hotKeys, &QAction::triggered, this, &TForm1::N48Click);
    QAction* about = help->addAction(QStringLiteral("О программе..."));
    about->setObjectName(QStringLiteral("N40"));
    connect(about, &QAction::triggered, this, &TForm1::N40Click);
    connect(aHelpContent_, &QAction::triggered, this, &TForm1::aHelpContentExecute);
    // Called once every top-level menu and its &-letter exists.
    acceptMenuLettersInEitherLayout(*MainMenuXP1_, *this);
}

void TForm1::buildToolBar() {
    ToolBar1_ = new QToolBar(this);
    ToolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1_->setMovable(false);
    ToolBar1_->setFloatable(false);
    // The size is fixed at 16×16 whatever the style would choose.
    ToolBar1_->setIconSize(QSize(16, 16));
    ToolBar1_->setAccessibleName(QStringLiteral("Панель инструментов"));
    ToolBar1_->addActions({aNew_, aOpen_, aSave_, aSaveAs_});
    ToolBar1_->addSeparator();
    ToolBar1_->addActions({aEditCut_, aEditCopy_, aEditPaste_});
    ToolBar1_->addSeparator();
    ToolBar1_->addActions({aEditUndo_, aEditRedo_});
    ToolBar1_->addSeparator();
    ToolBar1_->addActions({aAddFile_, aInsertPlaylist_, aFind_});
    ToolBar1_->addSeparator();
    for (QAction* j : jingles_) {
        ToolBar1_->addAction(j);
    }
    ToolBar1_->addSeparator();
    ToolBar1_->addActions({aSettings_, aHelpContent_});
    addToolBar(Qt::TopToolBarArea, ToolBar1_);
    // Every button can be reached with Tab and is named by its hint; the separators between the
    // groups are no stops (a screen reader would have nothing to say there).
    for (QAction* action : ToolBar1_->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (QWidget* w = ToolBar1_->widgetForAction(action)) {
            // TabFocus lets Tab reach the button, but a mouse click on it leaves the keyboard
            // focus where it was.
            w->setFocusPolicy(Qt::TabFocus);
            w->setAccessibleName(action->toolTip());
        }
    }
}

// Needs the list views and btBreak_ from the layout and MainMenuXP1_ from buildMenus. The pop-up
// reuses the shared edit actions, so their enabled state in the menu, on the tool bar and in the
// pop-up is always the same.
void TForm1::buildPopupMenus() {
    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1_->addActions({aEditCut_, aEditCopy_, aEditPaste_});
    PopupMenu1_->addSeparator();
    PopupMenu1_->addActions({aEditDel_, aEditDelAll_});
    PopupMenu1_->addSeparator();
    PopupMenu1_->addAction(SlaveToMaster_);
    MainMenuXP1_->applyTo(PopupMenu1_);
    for (ui::TWsListView* view : {LVMaster_, LVSlave_, rhelper_}) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            // The actions are refreshed before the menu opens, so they show the state for the list
            // under the click and not the one left by the last focus change.
            updateActions();
            PopupMenu1_->popup(view->viewport()->mapToGlobal(p));
        });
    }

    mbreak_ = new QMenu(this);
    mbreak_->setObjectName(QStringLiteral("mbreak"));
    mbreak_->addAction(brOneTrack_);
    MainMenuXP1_->applyTo(mbreak_);
    // The break button's menu holds only the one-track toggle, the same action that passes its
    // value to the core.
    btBreak_->setMenu(mbreak_);
}

// Does nothing while the window is closing, or before the layout has made the Master view. Focus
// changes can trigger this call at both times.
void TForm1::updateActions() {
    if (closing_ || LVMaster_ == nullptr) {
        return;
    }
    const bool focus = currentListHasFocus();
    // Cut, copy and delete share one test, lists_.canCut. Paste and delete-all also depend on
    // whether the current list has the focus, and undo depends only on the list set.
    const bool selected = lists_.canCut();
    aEditCut_->setEnabled(selected);
    aEditCopy_->setEnabled(selected);
    aEditDel_->setEnabled(selected);
    aEditPaste_->setEnabled(lists_.canPaste(focus));
    aEditDelAll_->setEnabled(lists_.canDeleteAll(focus));
    aEditUndo_->setEnabled(lists_.canUndo());
    aEditRedo_->setEnabled(false);
}

}  // namespace noctiva::app
