#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device_switcher.hpp"
#include "app/folder_add_gauge.hpp"
#include "app/message_boxes.hpp"
#include "audio/audio_types.hpp"
#include "automation/fade_timer.hpp"
#include "automation/player_lock.hpp"
#include "automation/playout.hpp"
#include "automation/recovery_journal.hpp"
#include "base/clock.hpp"
#include "broadcast/air_outputs.hpp"
#include "config/integration_settings.hpp"
#include "config/presets.hpp"
#include "config/profile_files.hpp"
#include "engine/audio_context.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/row_clipboard.hpp"
#include "playlists/track_info.hpp"

namespace noctiva::ui {
class TWsListView;
class TTBar;
class TWsStatusBar;
class TSpectrumView;
class TLevelMeter;
class TMainMenuXP;
class PlaylistSetDropTarget;
}  // namespace noctiva::ui

namespace noctiva::companions::ports {
class Port;
struct Message;
}  // namespace noctiva::companions::ports

namespace noctiva::companions::link {
class CompanionLink;
struct DatabaseOutcome;
struct SearchAnswer;
}  // namespace noctiva::companions::link

namespace noctiva::playlists {
struct FoundTrack;
}  // namespace noctiva::playlists

namespace noctiva::app {

class TDbgFrm;
class FindDialog;
class ScheduleTab;
class TagEditorTab;
class LoudnessWatch;
class TNotesFrm;
class TfrmSettings;
class MprisService;
struct MprisState;

// How the window is started: the program uses the defaults; tests choose a data folder, a
// device-less backend and recorded boxes.
struct FormOptions {
    std::string dataFolder;  // ends in "/"; empty: the default data folder
    audio::Backend backend = audio::Backend::PortAudio;
    // Shows the boxes; null: modal message boxes owned by the window.
    std::unique_ptr<Boxes> boxes;
    // Where F1 looks for the guide; empty: "help" beside the executable.
    std::string helpFolder;
    // Whether the window adds its tray icon where the desktop has a tray.
    bool trayIcon = true;
    // The clock of the core and the schedule; null: the real clock. Tests give a virtual one.
    const base::Clock* clock = nullptr;
    // Settings dialog: sets the process priority (0 idle .. 3 real-time) and returns the nice
    // value in force; empty: engine::ApplyPriority. Tests record the call instead.
    std::function<int(int)> applyPriority;
    // Whether the window opens its port and starts the companion programs (the music database
    // at every profile load). Window tests that are not about them leave them out.
    bool companions = true;
    // The data folder's player lock, taken by the program before the window; null: the window
    // takes it itself. Without the lock the window runs beside another player and leaves that
    // player's recovery journal alone.
    std::unique_ptr<automation::PlayerLock> playerLock;
};

// The main window: the player an operator runs. It owns the playout core, the lists and the
// timers that drive them, and shows what the core tells it; every decision about what goes on
// air is the core's.
class TForm1 final : public QMainWindow, public automation::PlayoutObserver {
    Q_OBJECT
  public:
    explicit TForm1(FormOptions options);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    automation::Playout& playout() { return *playout_; }
    playlists::PlaylistSet& lists() { return lists_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // The sound device could not be opened: the window runs, nothing can be heard.
    bool soundDeviceMissing() const { return !deviceOk_; }
    // The start-up that the first main-timer tick completes has run (profile loaded).
    bool startupDone() const { return startupDone_; }
    // The quick search's last query has yet to be answered (or given up).
    bool searchPending() const { return searchTaken_ != searchAsked_; }
    TDbgFrm* debugWindow() const { return dbgFrm_; }
    ui::TWsListView* listView(playlists::ListId id) const;
    // The folder of the help pages (F1 opens index.html in it).
    QString helpFolder() const;
    // The audio system the decks play through; on the offline backend a test renders the air
    // from it, through the same effect chain the equaliser tab drives.
    audio::AudioSystem& audioSystem() { return context_.Audio(); }
    // The audio system and the output settings in force (the settings dialog; tests render the
    // offline backend through it).
    engine::AudioContext& audioContext() { return context_; }
    // Moves the output and the line input to other devices off the window's thread (made at
    // the first use; goes before the audio it moves).
    DeviceSwitcher& deviceSwitcher();

    // The message boxes the window and its dialogs show.
    Boxes& boxes() { return *boxes_; }

    // One main-timer tick's work and one level-meter tick (the timers call them; so do the
    // benchmarks).
    void maintimerTimer();
    void Timer1Timer();
    // Brings the enabled state of the editing actions up to date (run whenever the event loop
    // is idle).
    void updateActions();

    // Opens a playlist file into the current list (Open and the recent lists). Into Master on
    // air, the track on air plays out and the opened list follows it.
    void openPlaylist(const std::string& path);

    // form1_effects.cpp
    // "Дополнительно...": a new, modeless effects dialog on the program-wide effect settings.
    void showEffectsDialog();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // form1_layout.cpp
    void buildLayout();
    QWidget* buildTopRow();
    QWidget* buildPlaylists();
    QWidget* buildSidePanel();
    QWidget* buildTransportRow();
    void buildStatusBar();
    ui::TWsListView* makeListView(const char* name, playlists::ListId id);

    // form1_actions.cpp
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPopupMenus();
    QAction* addAction(const char* name, const QString& caption, const char* icon,
                       const QKeySequence& shortcut = {});

    // form1_transport.cpp
    void connectTransport();
    void aPlayExecute();
    void edToEndClick();
    void edArtistClick();
    bool FormKeyPress(QKeyEvent* event);
    void tbVolumeChange(int position);
    void updateSwitchButtons();

    // form1_lists.cpp
    void connectLists();
    playlists::Playlist& currentList() { return lists_.currentList(); }
    ui::TWsListView* currentView() const;
    bool currentListHasFocus() const;
    void pcPlaylistChange(int tab);
    void aNewExecute();
    void aOpenExecute();
    void aSaveExecute();
    void aSaveAsExecute();
    void N25Click();
    void N47Click();
    void N27Click();
    void h9Click(int k);
    void editDelete();
    void editCut();
    void editDeleteAll();
    void showFileName();
    void refreshCount();
    void refreshRecentMenu();
    void N21Click();
    void afterEdit();

    // form1_timers.cpp
    void startTimers();
    void FirstTickStartup();
    void refreshDeckLabels();

    // form1_devices.cpp
    void reportDeviceFallback();

    // form1_broadcast.cpp: the stream to Icecast and the air logger.
    void startAirOutputs();
    void showAirStatus();
    void airTitleChanged(const std::string& text);

    // form1_tray.cpp
    void buildTray();
    void restoreFromTray();

    // form1_profile.cpp
    void LoadProfile(const std::string& path);
    void SaveProfile(const std::string& path);
    void rebuildProfileMenu();
    // Settings dialog and profile menu (form1_profile.cpp, form1_settings.cpp).
    void applyLoadedProfile(const config::ProfileState& state);
    void saveProfileClick();
    void mSaveProfileAsClick();
    void aSettingsExecute();
    void restartDatabaseLink();

    // form1_explorer.cpp: the folder tree's place, kept in the profile.
    void showExplorerFolder(const std::string& stored);
    std::string explorerFolder() const;
    // The folder last asked to be shown: an older look that comes back later is dropped.
    std::uint64_t explorerAsked_ = 0;

    // form1_help.cpp
    void aHelpContentExecute();
    void N40Click();
    void N48Click();

    // form1_notes.cpp: the tag editor tab and the notes window
    void connectTagsAndNotes();
    void N49Click();
    void followListChange();
    void loadSelectedNotes();
    void notesFileChanged(const std::string& path) override;
    void applyNotesProfile();
    void captureNotesProfile();

    // PlayoutObserver
    void onAirChanged(const std::string& text) override;
    void masterChanged() override;
    void startupTick() override;
    void switchesChanged() override;

    // form1_schedule.cpp: the schedule's tab and the marks of scheduled entries in Master.
    void connectSchedule();
    void scheduleChanged() override;

    // form1_loudness.cpp: loudness levelling's measurements, started with the window.
    void connectLoudness();

    // form1_jingles.cpp: the jingle menu and buttons, the jingle windows and list editor
    void N30Click();
    void refreshJingleCaptions();
    void jingleStarted(automation::JinglePlayer& player) override;
    void jingleClosed(const automation::JinglePlayer& player) override;

    // form1_companions.cpp: the player's port, the link to the music database and the playlist
    // generator, and the quick search that asks the database.
    void buildCompanions();
    void shutdownCompanions();
    std::int32_t onPortMessage(const companions::ports::Message& message);
    void databaseStarted(const companions::link::DatabaseOutcome& outcome);
    void databaseNotStarted();
    void disableQuickSearch();
    void StartGenerator();
    void OpenDatabaseProgram();
    // An answer of the quick search, delivered to the window's thread; one to an older
    // keystroke than the last is dropped.
    void OnSearchResults(companions::link::SearchAnswer answer);
    void showFindStatus(const QString& text);
    void OnLoadStack();
    void edFindTextChange();
    void addAllFindResults();
    std::vector<playlists::FoundTrack> findResultTracks(const std::vector<int>& rows) const;
    // form1_integration.cpp: the now-playing files, the media-player interface on the session
    // bus, and the recovery journal (written while the air runs, offered after an unclean exit).
    void startIntegration();
    void applyIntegrationSettings(const config::IntegrationSettings& settings);
    MprisState mprisState();
    void offerRecovery();
    void integrationTick();
    void saveJournal();
    void closeIntegration();
    void playoutEvent(const automation::PlayoutEvent& event) override;
    void addIntegrationPage(TfrmSettings& dialog);
    config::IntegrationSettings integration_;
    std::unique_ptr<automation::RecoveryKeeper> recovery_;
    std::unique_ptr<MprisService> mpris_;
    bool recoveryArmed_ = false;
    bool nowPlayingFailureShown_ = false;
    std::uint64_t starts_ = 0;
    std::int64_t journalSavedMs_ = 0;

    FormOptions options_;
    std::string dataFolder_;
    std::unique_ptr<automation::PlayerLock> playerLock_;
    base::RealClock realClock_;
    const base::Clock& clock_;
    std::unique_ptr<Boxes> boxes_;
    engine::AudioContext context_;
    std::unique_ptr<DeviceSwitcher> deviceSwitcher_;
    playlists::RowClipboard clipboard_;
    playlists::MediaTrackInfo info_;
    playlists::PlaylistSet lists_;
    // The quick search's results, shown by LVFindResult.
    playlists::Playlist findResults_;
    automation::ThreadFadeTimer fadeTimer_;
    std::unique_ptr<automation::Playout> playout_;
    config::ProfileFiles profiles_;
    config::ProfileState profileState_;
    // The named presets of the six kinds, listed and stored under the data folder.
    config::PresetStore presets_;
    FolderAddGauge gauge_;
    std::atomic<bool> cancelAdd_{false};
    std::unique_ptr<ui::PlaylistSetDropTarget> dropTarget_;
    bool deviceOk_ = false;
    bool deviceBoxShown_ = false;
    bool startupDone_ = false;
    bool shownOnce_ = false;
    bool closing_ = false;

    QTimer maintimer_;
    QTimer Timer1_;

    // Loudness: the tracks of Master and the reserve measured in the background for levelling
    // (form1_settings.cpp shows the setting). Declared after the lists it watches.
    std::unique_ptr<LoudnessWatch> loudness_;

    // Widgets (owned by the window's widget tree).
    ui::TMainMenuXP* MainMenuXP1_ = nullptr;
    QToolBar* ToolBar1_ = nullptr;
    QLabel* timelabel_ = nullptr;
    QLabel* lOnAir_ = nullptr;
    QLabel* edToEnd_ = nullptr;
    ui::TSpectrumView* PaintFrame_ = nullptr;
    ScheduleTab* scheduleTab_ = nullptr;
    QTabWidget* pcPlaylist_ = nullptr;
    ui::TWsListView* LVMaster_ = nullptr;
    ui::TWsListView* LVSlave_ = nullptr;
    ui::TWsListView* rhelper_ = nullptr;
    ui::TWsListView* LVFindResult_ = nullptr;
    QLabel* Panel2_ = nullptr;
    QTabWidget* PageControl1_ = nullptr;
    ui::TLevelMeter* left_ = nullptr;
    ui::TLevelMeter* right_ = nullptr;
    std::function<void()> refreshSideTabs_;
    ui::TTBar* TBar1_ = nullptr;
    ui::TTBar* tbVolume_ = nullptr;
    QToolButton* btRepeat_ = nullptr;
    QToolButton* btBreak_ = nullptr;
    QToolButton* btShuffle_ = nullptr;
    QToolButton* btRepeatList_ = nullptr;
    ui::TWsStatusBar* StatusBar1_ = nullptr;
    QProgressBar* gaugeBar_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QLabel* escLabel_ = nullptr;
    QLabel* Label29_ = nullptr;
    TDbgFrm* dbgFrm_ = nullptr;
    FindDialog* findDialog_ = nullptr;
    // The tag editor tab and the notes window; list changes reach them once per burst.
    TagEditorTab* tagEditor_ = nullptr;
    TNotesFrm* notesFrm_ = nullptr;
    QTimer tagRefresh_;
    QTimer notesFollow_;

    // Actions and menus.
    QAction* aNew_ = nullptr;
    QAction* aOpen_ = nullptr;
    QAction* aSave_ = nullptr;
    QAction* aSaveAs_ = nullptr;
    QAction* aHelpContent_ = nullptr;
    QAction* aEditCut_ = nullptr;
    QAction* aEditCopy_ = nullptr;
    QAction* aEditPaste_ = nullptr;
    QAction* aEditUndo_ = nullptr;
    QAction* aEditRedo_ = nullptr;
    QAction* aSettings_ = nullptr;
    QAction* aPlay_ = nullptr;
    QAction* aPause_ = nullptr;
    QAction* aStop_ = nullptr;
    QAction* aNextTrack_ = nullptr;
    QAction* aPrevTrack_ = nullptr;
    QAction* aEditDel_ = nullptr;
    QAction* aEditDelAll_ = nullptr;
    QAction* aSelectAll_ = nullptr;
    QAction* aAddFile_ = nullptr;
    QAction* aInsertPlaylist_ = nullptr;
    QAction* aFind_ = nullptr;
    QAction* cbCenterList_ = nullptr;
    QAction* brOneTrack_ = nullptr;
    QAction* SlaveToMaster_ = nullptr;
    std::array<QAction*, 9> history_{};
    std::array<QAction*, 9> jingles_{};
    QMenu* profileMenu_ = nullptr;
    QMenu* PopupMenu1_ = nullptr;
    QMenu* TrayMenu_ = nullptr;
    QMenu* mbreak_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;

    // The companions (form1_companions.cpp): the link goes before the port it sends through.
    std::unique_ptr<companions::ports::Port> port_;
    std::unique_ptr<companions::link::CompanionLink> link_;
    QTimer linkSteps_;
    bool quickSearchDisabled_ = false;
    // The id of the quick search's last query and of the last answer taken: the tab waits while
    // they differ, and says the database does not answer when that lasts a second.
    std::uint64_t searchAsked_ = 0;
    std::uint64_t searchTaken_ = 0;
    QTimer searchWait_;
    // Set by the database's message before each answer: it answered from what it last read.
    bool libraryUnreachable_ = false;
    // form1_broadcast.cpp: the air outputs (after context_, so they go first) and their status
    // panel, added the first time an output is on.
    std::unique_ptr<broadcast::AirOutputs> airOutputs_;
    std::string airSetupError_;
    QTimer airStatusTimer_;
    int airPanel_ = -1;
};

}  // namespace noctiva::app
