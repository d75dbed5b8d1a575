// The regions of the main window and the controls in them.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/form1.hpp"
#include "app/side_tabs.hpp"
#include "ui/level_meter.hpp"
#include "ui/list_columns.hpp"
#include "ui/playlist_set_drop_target.hpp"
#include "ui/spectrum_view.hpp"
#include "ui/t_bar.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

namespace {

// The window's own font: Tahoma where it is installed, else the desktop's sans serif at the
// same size.
QFont windowFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // A pixel size, not a point size, keeps the text at 11 pixels whatever the screen's DPI
    // setting, in step with the fixed pixel heights and widths used below.
    font.setPixelSize(11);
    return font;
}

// A sunken styled panel owned by parent, so Qt deletes it along with the parent and callers need
// not free it.
QFrame* boxFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

}  // namespace

// Builds the central column from top to bottom: clock, on-air and spectrum row, then playlists
// beside the side panel, then the transport row, then the status bar. The order matters:
// buildPlaylists creates dropTarget_, which the side panel's find-results view registers with, and
// buildStatusBar hands pcPlaylist_ to gauge_. The actions aPlay_, aPause_ and the rest, and
// playout_ and boxes_, must already exist.
void TForm1::buildLayout() {
    setFont(windowFont());
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(3, 2, 3, 0);
    column->setSpacing(3);
    column->addWidget(buildTopRow());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(3);
    // Stretch 1 gives the playlists all spare width; the side panel keeps the 302 pixels fixed in
    // buildSidePanel.
    middle->addWidget(buildPlaylists(), 1);
    middle->addWidget(buildSidePanel());
    // The top row is fixed at 64 pixels and the transport row takes its natural height, so stretch
    // 1 hands all extra height to the lists.
    column->addLayout(middle, 1);
    column->addWidget(buildTransportRow());
    setCentralWidget(central);
    // Runs after the playlists exist, since it attaches gauge_ to pcPlaylist_.
    buildStatusBar();
}

// Three boxes from left to right: the clock at a fixed 118 pixels, the on-air group taking the
// remaining width (stretch 1), and the spectrum panel at its natural width. The whole row is fixed
// at 64 pixels high.
QWidget* TForm1::buildTopRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    QFrame* clockBox = boxFrame(row);
    clockBox->setObjectName(QStringLiteral("ClockBox"));
    auto* clockLayout = new QVBoxLayout(clockBox);
    clockLayout->setContentsMargins(4, 2, 4, 2);
    timelabel_ = new QLabel(QStringLiteral("00:00:00"), clockBox);
    timelabel_->setObjectName(QStringLiteral("timelabel"));
    timelabel_->setAlignment(Qt::AlignCenter);
    // Copying the label's own font keeps the family inherited from windowFont() and changes only
    // the size and weight.
    QFont clockFont = timelabel_->font();
    clockFont.setPixelSize(22);
    clockFont.setBold(true);
    timelabel_->setFont(clockFont);
    timelabel_->setAccessibleName(QStringLiteral("Часы"));
    clockLayout->addWidget(timelabel_);
    clockBox->setFixedWidth(118);

    auto* onAirBox = new QGroupBox(QStringLiteral(" В эфире "), row);
    onAirBox->setObjectName(QStringLiteral("OnAirBox"));
    auto* onAirLayout = new QHBoxLayout(onAirBox);
    onAirLayout->setContentsMargins(4, 0, 4, 2);
    lOnAir_ = new QLabel(onAirBox);
    lOnAir_->setObjectName(QStringLiteral("lOnAir"));
    lOnAir_->setAlignment(Qt::AlignCenter);
    lOnAir_->setWordWrap(true);
    // A QLabel does not paint its background unless asked to, so without this the dark Window
    // colour set below would not show.
    lOnAir_->setAutoFillBackground(true);
    QPalette onAirPalette = lOnAir_->palette();
    onAirPalette.setColor(QPalette::Window, QColor(0x20, 0x30, 0x60));
    onAirPalette.setColor(QPalette::WindowText, Qt::white);
    lOnAir_->setPalette(onAirPalette);
    lOnAir_->setAccessibleName(QStringLiteral("В эфире"));
    lOnAir_->setCursor(Qt::PointingHandCursor);
    // TabFocus lets keyboard users reach the label. The event filter routes its mouse and key
    // events through the window's eventFilter, since a QLabel has no click signal of its own.
    lOnAir_->setFocusPolicy(Qt::TabFocus);
    lOnAir_->installEventFilter(this);
    edToEnd_ = new QLabel(QStringLiteral("00:00.0"), onAirBox);
    edToEnd_->setObjectName(QStringLiteral("edToEnd"));
    edToEnd_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont timeFont = edToEnd_->font();
    timeFont.setPixelSize(18);
    timeFont.setBold(true);
    edToEnd_->setFont(timeFont);
    // lOnAir_ has stretch 1 and wraps long text, so this minimum keeps room for the bold 18 pixel
    // time beside it.
    edToEnd_->setMinimumWidth(96);
    edToEnd_->setAccessibleName(QStringLiteral("Время до конца трека"));
    edToEnd_->setToolTip(QStringLiteral("Щелчок: прошедшее или оставшееся время"));
    edToEnd_->setCursor(Qt::PointingHandCursor);
    edToEnd_->setFocusPolicy(Qt::TabFocus);
    // Like lOnAir_, its clicks reach the window only through the event filter.
    edToEnd_->installEventFilter(this);
    onAirLayout->addWidget(lOnAir_, 1);
    onAirLayout->addWidget(edToEnd_);

    auto* panel1 = new QFrame(row);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Sunken);
    // As with lOnAir_, the black Window colour only shows because the frame fills its background.
    panel1->setAutoFillBackground(true);
    QPalette black = panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel1->setPalette(black);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    PaintFrame_ = new ui::TSpectrumView(187, 51, panel1);
    PaintFrame_->setObjectName(QStringLiteral("PaintFrame"));
    PaintFrame_->setAccessibleName(QStringLiteral("Спектр"));
    // s is a reference to the view's own spectrum, so these assignments change what the view draws
    // rather than a copy.
    engine::TSpectrum& s = PaintFrame_->spectrum();
    s.Mode = 1;
    s.MaxHeight = 35;
    s.Step = 2;
    s.BackColor = 0;
    s.BarWidth = 2;
    s.PeakColor = engine::Rgb(13, 170, 255);
    s.BarFall = 3;
    s.PeakFall = 1;
    s.SetBackground(false);
    s.BarColor = engine::Rgb(255, 255, 12);
    panelLayout->addWidget(PaintFrame_);

    layout->addWidget(clockBox);
    layout->addWidget(onAirBox, 1);
    layout->addWidget(panel1);
    row->setFixedHeight(64);
    return row;
}

// Builds one list view bound to a list in lists_. The column set and whether rows can be dragged
// within the list depend on id. Every view shares the single dropTarget_, so buildPlaylists
// creates that target before calling this.
ui::TWsListView* TForm1::makeListView(const char* name, playlists::ListId id) {
    auto* view = new ui::TWsListView(this);
    view->setObjectName(QString::fromLatin1(name));
    // Master takes masterColumns and Slave takes slaveColumns; any other id, such as Scratch,
    // takes scratchColumns.
    std::vector<ui::ListColumn> columns = id == playlists::ListId::Master  ? ui::masterColumns()
                                          : id == playlists::ListId::Slave ? ui::slaveColumns()
                                                                           : ui::scratchColumns();
    // The view gets a pointer to the list held in lists_, so edits made through lists_ and through
    // the view act on the same list.
    view->setPlaylist(&lists_.list(id), std::move(columns));
    // Only the Scratch list refuses drags within itself; Master and Slave can reorder their rows.
    view->setDragInsideList(id != playlists::ListId::Scratch);
    // The view receives a non-owning pointer; dropTarget_ keeps ownership through its unique_ptr.
    view->setDropTarget(dropTarget_.get());
    view->setHighlightColor(QColor(0xC0, 0x00, 0x00));
    // With CustomContextMenu the view emits customContextMenuRequested instead of showing a
    // default menu.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    if (id != playlists::ListId::Scratch) {
        // The number column only as wide as four digits need.
        view->setColumnWidth(0, 40);
    }
    return view;
}

// The Master tab holds LVMaster_ and the hidden scratch view rhelper_; the Slave tab holds
// LVSlave_. Panel2_ sits under the tabs.
QWidget* TForm1::buildPlaylists() {
    // Created first, because each makeListView call below hands this target to its view.
    dropTarget_ = std::make_unique<ui::PlaylistSetDropTarget>(lists_, gauge_, cancelAdd_);
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pcPlaylist_ = new QTabWidget(box);
    pcPlaylist_->setObjectName(QStringLiteral("pcPlaylist"));
    pcPlaylist_->setAccessibleName(QStringLiteral("Плейлисты"));

    auto* masterTab = new QWidget(pcPlaylist_);
    masterTab->setObjectName(QStringLiteral("tsMaster"));
    auto* masterLayout = new QVBoxLayout(masterTab);
    masterLayout->setContentsMargins(0, 0, 0, 0);
    LVMaster_ = makeListView("LVMaster", playlists::ListId::Master);
    LVMaster_->setAccessibleName(QStringLiteral("Плейлист Master"));
    rhelper_ = makeListView("rhelper", playlists::ListId::Scratch);
    rhelper_->setAccessibleName(QStringLiteral("Вспомогательный список"));
    // While hidden it stays in the Master tab's layout but takes no space there.
    rhelper_->hide();
    masterLayout->addWidget(LVMaster_);
    masterLayout->addWidget(rhelper_);
    // Master is tab index 0 and Slave is tab index 1; pcPlaylistChange relies on this order when
    // it maps tab 1 to Slave.
    pcPlaylist_->addTab(masterTab, QStringLiteral("Master"));

    auto* slaveTab = new QWidget(pcPlaylist_);
    slaveTab->setObjectName(QStringLiteral("tsSlave"));
    auto* slaveLayout = new QVBoxLayout(slaveTab);
    slaveLayout->setContentsMargins(0, 0, 0, 0);
    LVSlave_ = makeListView("LVSlave", playlists::ListId::Slave);
    LVSlave_->setAccessibleName(QStringLiteral("Плейлист Slave"));
    slaveLayout->addWidget(LVSlave_);
    pcPlaylist_->addTab(slaveTab, QStringLiteral("Slave"));

    // Its text is filled in by refreshCount.
    Panel2_ = new QLabel(box);
    Panel2_->setObjectName(QStringLiteral("Panel2"));
    Panel2_->setFrameShape(QFrame::StyledPanel);
    Panel2_->setAccessibleName(QStringLiteral("Число треков и общее время"));
    Panel2_->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(pcPlaylist_, 1);
    layout->addWidget(Panel2_);
    return box;
}

QWidget* TForm1::buildSidePanel() {
    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    PageControl1_->setAccessibleName(QStringLiteral("Боковая панель"));
    // Fixed width, so the playlists' stretch decides how the window's width is shared.
    PageControl1_->setFixedWidth(302);
    PageControl1_->setIconSize(QSize(16, 16));
    // Seven icon tabs side by side in the panel's width, without scroll arrows.
    PageControl1_->setUsesScrollButtons(false);
    // With 4 pixels of padding on each side, a tab is at least 30 + 8 = 38 pixels wide, and seven
    // of them take about 266 of the panel's 302 pixels.
    PageControl1_->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px 4px; min-width: 30px; }"));
    // Passed to buildSideTabs, which decides where the view goes. When called, it sets the
    // LVFindResult_ member and registers the view with dropTarget_, so buildPlaylists must already
    // have run.
    const auto makeResults = [this](QWidget* parent) {
        LVFindResult_ = new ui::TWsListView(parent);
        LVFindResult_->setObjectName(QStringLiteral("LVFindResult"));
        LVFindResult_->setPlaylist(&findResults_, ui::findResultColumns());
        // Results can be dragged out into the playlists, but they cannot be reordered among
        // themselves.
        LVFindResult_->setDragInsideList(false);
        LVFindResult_->setDragOut(true);
        LVFindResult_->setAccessibleName(QStringLiteral("Результаты поиска"));
        dropTarget_->setFindResults(LVFindResult_);
        // A double click takes the selected results into the current list.
        connect(LVFindResult_, &ui::TWsListView::rowDoubleClicked, this, [this] {
            // Only the selected rows are copied, one FoundTrack each, from their Marker,
            // DisplayName, TimeText and FileName. With no selection the vector handed on is empty.
            std::vector<playlists::FoundTrack> tracks;
            for (const int row : findResults_.selectedIndices()) {
                const playlists::PlaylistEntry& e = findResults_.fields(row);
                tracks.push_back({e.Marker, e.DisplayName, e.TimeText, e.FileName});
            }
            lists_.appendFoundTracks(tracks);
            afterEdit();
        });
        return LVFindResult_;
    };
    ExplorerHooks explorer;
    // A path opened in the explorer tab goes to lists_, and the count and actions are then
    // refreshed as after any edit.
    explorer.open = [this](const std::string& path) {
        lists_.explorerDoubleClick(path);
        afterEdit();
    };
    explorer.unreadable = [this](const std::string& message) {
        boxes_->showMessage(message, "Error", base::MessageIcon::Error);
    };
    // Returns the two tab widgets and a refresh callback. LoadProfile calls that callback, after
    // checking it is set, to make the side tabs show the loaded settings.
    SideTabs tabs = buildSideTabs(
        PageControl1_, *playout_,
        SoundTabsInput{presets_, *boxes_, profileState_.settings, [this] { showEffectsDialog(); }},
        std::move(explorer), makeResults);
    left_ = tabs.left;
    right_ = tabs.right;
    refreshSideTabs_ = tabs.refresh;
    return PageControl1_;
}

// Builds the transport buttons, the four mode toggles, the position bar and the volume bar, in
// that order from left to right.
QWidget* TForm1::buildTransportRow() {
    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("TransportRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    // A button built by setDefaultAction takes the action's icon, text and enabled state and
    // triggers it. Its accessible name is copied from the tooltip only once, here, so the action
    // must exist and carry its tooltip before this runs.
    const auto button = [&](const char* name, QAction* action) {
        auto* b = new QToolButton(row);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        b->setFocusPolicy(Qt::TabFocus);
        b->setAccessibleName(action->toolTip());
        layout->addWidget(b);
        return b;
    };
    button("SpeedButton2", aPlay_);
    button("SpeedButton3", aPause_);
    button("SpeedButton4", aStop_);
    layout->addSpacing(4);
    button("SpeedButton5", aPrevTrack_);
    // These two actions are made here, not with the other actions. Passing this as parent lets the
    // window own them.
    auto* back = new QAction(QIcon(QStringLiteral(":/icons/back5.svg")),
                             QStringLiteral("Назад на 5 секунд"), this);
    auto* forward = new QAction(QIcon(QStringLiteral(":/icons/forward5.svg")),
                                QStringLiteral("Вперёд на 5 секунд"), this);
    // Only the sign passed to SeekBy differs between the two, giving the direction of the seek.
    connect(back, &QAction::triggered, this, [this] { playout_->SeekBy(-1); });
    connect(forward, &QAction::triggered, this, [this] { playout_->SeekBy(+1); });
    button("SpeedButton6", back);
    button("SpeedButton7", forward);
    button("SpeedButton8", aNextTrack_);
    layout->addSpacing(4);

    // Builds checkable buttons that are not tied to any action, so other code reads their checked
    // state. Name and icon are ASCII and read as Latin-1. The hint and the spoken name are decoded
    // as UTF-8 because the spoken names contain Cyrillic text. For example, icon "repeat" gives
    // ":/icons/repeat.svg".
    const auto toggle = [&](const char* name, const char* hint, const char* spoken,
                            const char* icon) {
        auto* b = new QToolButton(row);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(QString::fromUtf8(hint));
        b->setStatusTip(QString::fromUtf8(hint));
        b->setAccessibleName(QString::fromUtf8(spoken));
        b->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(b);
        return b;
    };
    btRepeat_ = toggle("btRepeat", "Repeat track", "Повтор трека", "repeat");
    btBreak_ = toggle("btBreak", "Break", "Остановка после трека", "break");
    btShuffle_ = toggle("btShuffle", "Random play", "Случайный порядок", "shuffle");
    btRepeatList_ = toggle("btRepeatList", "Repeat playlist", "Повтор плейлиста", "repeatlist");
    // With DelayedPopup, a press held down opens any menu attached to the button, while a plain
    // click still toggles it.
    btBreak_->setPopupMode(QToolButton::DelayedPopup);

    TBar1_ = new ui::TTBar(Qt::Horizontal, row);
    TBar1_->setObjectName(QStringLiteral("TBar1"));
    // The position bar takes all spare width (stretch 1). The volume bar is fixed at 100 pixels.
    TBar1_->setRange(0, 1000);
    TBar1_->setAccessibleName(QStringLiteral("Позиция в треке"));
    TBar1_->setToolTip(QStringLiteral("Позиция в треке"));
    layout->addSpacing(6);
    layout->addWidget(TBar1_, 1);
    auto* volumeIcon = new QLabel(row);
    volumeIcon->setPixmap(QIcon(QStringLiteral(":/icons/volume.svg")).pixmap(16, 16));
    layout->addSpacing(6);
    layout->addWidget(volumeIcon);
    tbVolume_ = new ui::TTBar(Qt::Horizontal, row);
    tbVolume_->setObjectName(QStringLiteral("tbVolume"));
    tbVolume_->setRange(0, 100);
    // The range is set before the value, so 100 is not clamped to a smaller earlier maximum.
    tbVolume_->setValue(100);
    tbVolume_->setFixedWidth(100);
    tbVolume_->setAccessibleName(QStringLiteral("Громкость"));
    tbVolume_->setToolTip(QStringLiteral("Громкость"));
    layout->addWidget(tbVolume_);
    return row;
}

// Three panels, 190, 159 and 50 pixels wide. Panel 2 shows the playlist file name through
// showFileName, and also hosts the hidden gauge, folder and ESC labels that gauge_ is given.
void TForm1::buildStatusBar() {
    StatusBar1_ = new ui::TWsStatusBar(this);
    StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1_->addPanel(190);
    StatusBar1_->addPanel(159, QStringLiteral("cpu"));
    StatusBar1_->addPanel(50, QStringLiteral("LOADING: PLEASE WAIT....."));
    StatusBar1_->panelLabel(0)->setAccessibleName(QStringLiteral("Подсказка и громкость"));
    StatusBar1_->panelLabel(1)->setAccessibleName(QStringLiteral("Загрузка процессора и памяти"));
    StatusBar1_->panelLabel(2)->setAccessibleName(QStringLiteral("Файл плейлиста"));
    gaugeBar_ = new QProgressBar(StatusBar1_);
    gaugeBar_->setObjectName(QStringLiteral("Gauge"));
    gaugeBar_->setRange(0, 100);
    gaugeBar_->setFixedWidth(140);
    gaugeBar_->setMaximumHeight(14);
    gaugeBar_->setAccessibleName(QStringLiteral("Добавление файлов"));
    folderLabel_ = new QLabel(StatusBar1_);
    folderLabel_->setObjectName(QStringLiteral("FolderLabel"));
    escLabel_ = new QLabel(QStringLiteral("ESC - отмена"), StatusBar1_);
    escLabel_->setObjectName(QStringLiteral("EscLabel"));
    // The casts give the braced list a single element type, QWidget*; mixing QProgressBar* and
    // QLabel* would stop the initializer_list from being deduced.
    for (QWidget* w : {static_cast<QWidget*>(gaugeBar_), static_cast<QWidget*>(folderLabel_),
                       static_cast<QWidget*>(escLabel_)}) {
        w->hide();
        StatusBar1_->hostInPanel(2, w);
    }
    Label29_ = new QLabel(this);
    Label29_->setObjectName(QStringLiteral("Label29"));
    Label29_->hide();
    // Once set, the status bar is owned by the main window.
    setStatusBar(StatusBar1_);
    // Needs pcPlaylist_, so buildPlaylists must have run first.
    gauge_.attach(gaugeBar_, folderLabel_, escLabel_, pcPlaylist_);
}

}  // namespace noctiva::app
