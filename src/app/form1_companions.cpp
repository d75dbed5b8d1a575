// The companion programs: the player's own port (the address the music database and the
// playlist generator send to), the link that starts and finds them, and the quick search that
// asks the database as the operator types. The window never waits on a companion's socket for a
// search: the query goes out on the link's own thread and its answer comes back as an event.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

#include "app/form1.hpp"
#include "companions/link/companion_link.hpp"
#include "companions/ports/port.hpp"
#include "playlists/found_track.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

namespace {

namespace ports = companions::ports;
namespace link = companions::link;

// How often a companion being started is looked for: fifty looks make its five seconds.
constexpr int kLinkStepMs = 100;

const char* const kDatabaseNotStarted =
    "Ошибка: база не запущена! Функция поиска в базе будет недоступна.";
const char* const kGeneratorNotStarted = "Ошибка: генератор не запущен!";
const char* const kLibraryUnreachable = "Музыкальная база недоступна";
const char* const kDatabaseNotAnswering = "база не отвечает";
// How long the tab waits for the answer to a keystroke before it says the database is silent.
constexpr int kSearchWaitMs = 1000;

}  // namespace

void TForm1::buildCompanions() {
    if (auto* startgen = findChild<QAction*>(QStringLiteral("startgen"))) {
        connect(startgen, &QAction::triggered, this, &TForm1::StartGenerator);
    }
    for (const char* name : {"N34", "N43"}) {
        if (auto* start = findChild<QAction*>(QString::fromLatin1(name))) {
            connect(start, &QAction::triggered, this, &TForm1::OpenDatabaseProgram);
        }
    }
    if (auto* edFindText = findChild<QLineEdit*>(QStringLiteral("edFindText"))) {
        connect(edFindText, &QLineEdit::textChanged, this, &TForm1::edFindTextChange);
    }
    if (auto* cbFindIndex = findChild<QComboBox*>(QStringLiteral("cbFindIndex"))) {
        connect(cbFindIndex, &QComboBox::activated, this, &TForm1::edFindTextChange);
    }
    if (LVFindResult_ != nullptr) {
        auto* addAll = new QAction(QStringLiteral("Добавить все"), LVFindResult_);
        addAll->setObjectName(QStringLiteral("mFindAddAll"));
        connect(addAll, &QAction::triggered, this, &TForm1::addAllFindResults);
        LVFindResult_->addAction(addAll);
        LVFindResult_->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    searchWait_.setSingleShot(true);
    searchWait_.setInterval(kSearchWaitMs);
    connect(&searchWait_, &QTimer::timeout, this,
            [this] { showFindStatus(QString::fromUtf8(kDatabaseNotAnswering)); });
    linkSteps_.setInterval(kLinkStepMs);
    connect(&linkSteps_, &QTimer::timeout, this, [this] {
        if (link_ != nullptr) {
            link_->step();
        }
        if (link_ == nullptr || !link_->busy()) {
            linkSteps_.stop();
        }
    });

    if (!options_.companions) {
        return;
    }
    try {
        port_ = std::make_unique<ports::Port>(
            ports::PortFolder::forUser(), "TForm1", windowTitle().toStdString(),
            [this](const ports::Message& message) { return onPortMessage(message); });
    } catch (const std::exception& error) {
        // Without a port no companion can reach us: the database counts as not started.
        std::fprintf(stderr, "noctiva: %s\n", error.what());
        return;
    }
    auto* notifier = new QSocketNotifier(port_->fd(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (port_ != nullptr) {
            port_->processPending();
        }
    });
    link::LinkOptions linkOptions;
    linkOptions.searchTimeout = std::chrono::milliseconds(kSearchWaitMs);
    // Called on the link's searching thread: the answer is taken on the window's own. The link
    // goes (and its thread is joined) before the window does.
    linkOptions.searchAnswered = [this](link::SearchAnswer answer) {
        QMetaObject::invokeMethod(
            this,
            [this, answer = std::move(answer)]() mutable { OnSearchResults(std::move(answer)); },
            Qt::QueuedConnection);
    };
    link_ = std::make_unique<link::CompanionLink>(*port_, std::move(linkOptions));
}

void TForm1::shutdownCompanions() {
    linkSteps_.stop();
    searchWait_.stop();
    link_.reset();  // tells the database the player is going
    port_.reset();
}

void TForm1::restartDatabaseLink() {
    // After every profile load, existing file or not, and whenever the settings dialog closes,
    // since the default database may have changed.
    if (!options_.companions || closing_) {
        return;
    }
    if (link_ == nullptr) {
        databaseNotStarted();
        return;
    }
    link_->connectDatabase(
        profileState_.settings.Options.DefVault,
        [this](const link::DatabaseOutcome& outcome) { databaseStarted(outcome); });
    if (link_->busy()) {
        linkSteps_.start();
    }
}

void TForm1::databaseStarted(const link::DatabaseOutcome& outcome) {
    if (!outcome.found) {
        databaseNotStarted();
    }
    if (!outcome.sharedAreaError.empty()) {
        boxes_->showMessage(outcome.sharedAreaError, "Noctiva", base::MessageIcon::Error);
    }
}

void TForm1::databaseNotStarted() {
    boxes_->showMessage(kDatabaseNotStarted, "XXX", base::MessageIcon::Error);
    disableQuickSearch();
}

void TForm1::disableQuickSearch() {
    // Once off, the tab stays off for this run: a later start does not bring it back.
    quickSearchDisabled_ = true;
    for (const char* name : {"edFindText", "cbFindIndex", "LVFindResult"}) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name))) {
            control->setEnabled(false);
        }
    }
}

std::int32_t TForm1::onPortMessage(const ports::Message& message) {
    switch (message.msg) {
        case ports::MSG_PING:
            return ports::kPlayerPingAnswer;
        case ports::MSG_SEARCH:
            // Sent by the database before it answers the query; the rows come with the answer.
            libraryUnreachable_ = message.lParam == 1;
            return 0;
        case ports::MSG_LOAD_STACK:
            // Loaded from the event loop: the generator need not wait for a box the reader
            // may show.
            QMetaObject::invokeMethod(this, &TForm1::OnLoadStack, Qt::QueuedConnection);
            return 0;
        default:
            return 0;
    }
}

void TForm1::StartGenerator() {
    if (link_ == nullptr) {
        boxes_->showMessage(kGeneratorNotStarted, "XXX", base::MessageIcon::Error);
        return;
    }
    link_->startGenerator(
        profileState_.settings.Options.DefVault, [this](link::GeneratorOutcome outcome) {
            if (outcome == link::GeneratorOutcome::NotStarted) {
                boxes_->showMessage(kGeneratorNotStarted, "XXX", base::MessageIcon::Error);
            }
        });
    if (link_->busy()) {
        linkSteps_.start();
    }
}

void TForm1::OpenDatabaseProgram() {
    std::string error = "the companion programs are off";
    if (link_ == nullptr || !link_->openDatabaseProgram(error)) {
        boxes_->showMessage("Не удалось запустить музыкальную базу:\r\n" + error, "Error",
                            base::MessageIcon::Error);
    }
}

void TForm1::edFindTextChange() {
    auto* edFindText = findChild<QLineEdit*>(QStringLiteral("edFindText"));
    auto* cbFindIndex = findChild<QComboBox*>(QStringLiteral("cbFindIndex"));
    if (link_ == nullptr || quickSearchDisabled_ || edFindText == nullptr ||
        cbFindIndex == nullptr || cbFindIndex->currentIndex() < 0) {
        return;
    }
    // Every keystroke is a query, asked and left: its answer comes as an event.
    const auto asked = link_->ask(edFindText->text().toStdString(), cbFindIndex->currentIndex());
    if (!asked) {
        return;
    }
    searchAsked_ = *asked;
    // Timed from the oldest keystroke still unanswered: typing on does not put the notice off.
    if (!searchWait_.isActive()) {
        searchWait_.start();
    }
}

void TForm1::OnSearchResults(link::SearchAnswer answer) {
    if (link_ == nullptr || answer.id != searchAsked_) {
        return;  // stale: a later keystroke's answer is on its way
    }
    searchTaken_ = answer.id;
    searchWait_.stop();
    if (!answer.answered) {
        showFindStatus(QString::fromUtf8(kDatabaseNotAnswering));
        return;
    }
    showFindStatus(libraryUnreachable_ ? QString::fromUtf8(kLibraryUnreachable) : QString());
    if (!answer.rows) {
        return;  // an answer not to be trusted leaves the list as it was
    }
    std::vector<playlists::PlaylistEntry> entries;
    entries.reserve(answer.rows->size());
    for (playlists::FoundTrack& track : *answer.rows) {
        // The row texts move on: a full answer is 15000 rows.
        playlists::PlaylistEntry entry;
        entry.Marker = std::move(track.artist);
        entry.DisplayName = std::move(track.title);
        entry.TimeText = std::move(track.timeText);
        entry.FileName = std::move(track.path);
        entries.push_back(std::move(entry));
    }
    playlists::Playlist::UpdateBatch batch(findResults_);
    findResults_.clear();
    findResults_.insertRows(0, std::move(entries));
}

void TForm1::showFindStatus(const QString& text) {
    if (auto* lbFindStatus = findChild<QLabel*>(QStringLiteral("lbFindStatus"))) {
        lbFindStatus->setText(text);
        lbFindStatus->setVisible(!text.isEmpty());
    }
}

void TForm1::OnLoadStack() {
    if (closing_) {
        return;
    }
    lists_.loadStackIntoMaster(dataFolder_ + "Temp/Stack.m3u");
    refreshCount();
    updateActions();
}

std::vector<playlists::FoundTrack> TForm1::findResultTracks(const std::vector<int>& rows) const {
    std::vector<playlists::FoundTrack> tracks;
    tracks.reserve(rows.size());
    for (const int row : rows) {
        const playlists::PlaylistEntry& e = findResults_.fields(row);
        tracks.push_back({e.Marker, e.DisplayName, e.TimeText, e.FileName});
    }
    return tracks;
}

void TForm1::addAllFindResults() {
    std::vector<int> all(static_cast<std::size_t>(findResults_.size()));
    for (int i = 0; i < findResults_.size(); ++i) {
        all[static_cast<std::size_t>(i)] = i;
    }
    lists_.appendFoundTracks(findResultTracks(all));
    afterEdit();
}

}  // namespace noctiva::app
