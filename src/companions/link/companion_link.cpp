/*
 * Starts the database and generator companions as child processes and finds their ports by
 * polling. connectDatabase and startGenerator record a Start with a poll budget. Each step() reaps
 * ended children, looks once for each pending port, and calls the matching finish method when a
 * port is found or the polls run out. The finish methods register with the companion, open the
 * shared area for the database, and call the stored callback once. One-way messages leave through
 * the Courier, search waits on the player's port, and ask hands its query to a SearchWorker
 * thread.
 */
#include "companions/link/companion_link.hpp"

#include <utility>

#include "companions/ports/port_error.hpp"

namespace noctiva::companions::link {

namespace {

constexpr std::chrono::milliseconds kDisconnectTimeout{500};
// Search fields are numbered 0 through 6.
constexpr int kSearchFields = 7;

}  // namespace

CompanionLink::CompanionLink(ports::Port& playerPort, LinkOptions options)
    : player_(playerPort), options_(std::move(options)) {
    // A missing log sink is replaced with a no-op, so later calls need no check.
    if (!options_.log) {
        options_.log = [](std::string_view) {};
    }
}

CompanionLink::~CompanionLink() {
    disconnect();
    // A companion still starting would never be told about us: it has no reason to run on.
    if (database_.active) {
        children_.stop(database_.pid);
    }
}

void CompanionLink::connectDatabase(const std::string& defVault,
                                    std::function<void(const DatabaseOutcome&)> done) {
    // The old database is told first and the area dropped before a new start begins.
    disconnect();
    if (database_.active) {
        // A start still looking for its database is replaced; that database is never linked.
        children_.stop(database_.pid);
        database_ = {};
    }
    databaseDone_ = std::move(done);
    std::string error;
    // The path is one argument, whatever it holds; no shell ever sees it.
    const pid_t pid =
        children_.start(options_.programFolder / kDatabaseProgram,
                        {"hidden", std::to_string(player_.handle()), defVault}, error);
    if (pid < 0) {
        options_.log("link: " + error);
        // A start that fails still reaches the callback, with found false, and still tries to open
        // the shared area.
        finishDatabase(std::nullopt);
        return;
    }
    // With the default 50 polls and a step every 100 ms, the start is given about 5 seconds.
    database_ = Start{true, pid, options_.startPolls};
}

void CompanionLink::startGenerator(const std::string& defVault,
                                   std::function<void(GeneratorOutcome)> done) {
    // The generator is reused only when the ping returns kGeneratorPingAnswer; any other answer,
    // or a timeout, starts a new one.
    if (generatorHandle_ && player_.send(*generatorHandle_, {ports::MSG_PING, 0, 0},
                                         options_.pingTimeout) == ports::kGeneratorPingAnswer) {
        done(GeneratorOutcome::Reused);
        return;
    }
    if (generator_.active) {
        generatorDone_ = std::move(done);  // the start under way answers the newer request
        return;
    }
    generatorHandle_.reset();
    generatorDone_ = std::move(done);
    std::string error;
    const pid_t pid =
        children_.start(options_.programFolder / kGeneratorProgram, {defVault}, error);
    if (pid < 0) {
        options_.log("link: " + error);
        finishGenerator(std::nullopt);
        return;
    }
    generator_ = Start{true, pid, options_.startPolls};
}

bool CompanionLink::openDatabaseProgram(std::string& error) {
    children_.reap();
    // The program's pid is neither kept in a Start nor followed by a callback.
    return children_.start(options_.programFolder / kDatabaseProgram, {}, error) > 0;
}

void CompanionLink::step() {
    children_.reap();
    if (database_.active) {
        const std::string caption = kDatabaseCaption + std::to_string(player_.handle());
        const auto found = ports::findPort(player_.folder(), kDatabaseClass, caption);
        // A poll is used up only on a miss. With 50 polls, the 50th miss ends the start.
        if (found || --database_.pollsLeft <= 0) {
            finishDatabase(found);
        }
    }
    if (generator_.active) {
        const auto found = ports::findPort(player_.folder(), kGeneratorClass);
        if (found || --generator_.pollsLeft <= 0) {
            finishGenerator(found);
        }
    }
}

void CompanionLink::finishDatabase(std::optional<ports::Handle> found) {
    // active is set only when called from step(). A start that failed never had an active Start,
    // so nothing is stopped.
    if (database_.active && !found) {
        // It did not come up in time; if it still does, nobody would ever use or end it.
        children_.stop(database_.pid);
    }
    database_ = {};
    DatabaseOutcome outcome;
    outcome.found = found.has_value();
    databaseHandle_ = found;
    if (found) {
        courier_.send(player_.folder(), *found, {ports::MSG_REGISTER, player_.handle(), 0},
                      options_.pingTimeout);
    }
    try {
        // On PortError area_ stays empty, so search, ask and results all refuse until a later
        // connect.
        area_ = std::make_shared<ports::SharedArea>(options_.sharedAreaName, options_.log);
    } catch (const ports::PortError& error) {
        options_.log(std::string("link: ") + error.what());
        outcome.sharedAreaError = "Ошибка: hMapFile=0!";
    }
    // databaseDone_ is cleared before the call, so a callback that starts a new connect keeps its
    // own callback.
    if (auto done = std::exchange(databaseDone_, nullptr)) {
        done(outcome);
    }
}

void CompanionLink::finishGenerator(std::optional<ports::Handle> found) {
    generator_ = {};
    generatorHandle_ = found;
    if (found) {
        courier_.send(player_.folder(), *found, {ports::MSG_REGISTER, player_.handle(), 0},
                      options_.pingTimeout);
    }
    if (auto done = std::exchange(generatorDone_, nullptr)) {
        done(found ? GeneratorOutcome::Started : GeneratorOutcome::NotStarted);
    }
}

bool CompanionLink::search(std::string_view text, int field) {
    if (!databaseHandle_ || !area_ || field < 0 || field >= kSearchFields) {
        return false;
    }
    area_->writeQuery(text);
    // Blocks for up to searchTimeout; any answer counts as taken.
    return player_.send(*databaseHandle_, {ports::MSG_SEARCH, field, 0}, options_.searchTimeout)
        .has_value();
}

std::optional<std::uint64_t> CompanionLink::ask(std::string text, int field) {
    if (!databaseHandle_ || !area_ || field < 0 || field >= kSearchFields) {
        return std::nullopt;
    }
    if (!searches_) {
        searches_ = std::make_unique<SearchWorker>(options_.searchAnswered);
    }
    // The id goes up before use, so the first ask returns 1. The worker gets copies of the folder,
    // the handle and the shared area pointer.
    searches_->ask(++lastAsked_, std::move(text), field,
                   SearchTarget{player_.folder(), *databaseHandle_, area_, options_.searchTimeout});
    return lastAsked_;
}

std::optional<std::vector<playlists::FoundTrack>> CompanionLink::results(std::int64_t count) {
    if (!area_) {
        return std::nullopt;
    }
    std::vector<playlists::FoundTrack> rows;
    // Space is reserved only for counts from 1 to kMaxResultRecords; readResults judges any count
    // outside that range.
    if (count > 0 && count <= static_cast<std::int64_t>(ports::kMaxResultRecords)) {
        rows.reserve(static_cast<std::size_t>(count));
    }
    const ports::ResultsRead read =
        area_->readResults(count, [&](const playlists::M3uRecord& record) {
            rows.push_back(playlists::foundTrackOf(record));
        });
    if (read.countRefused) {
        // Returning none tells the caller to keep the rows it shows.
        return std::nullopt;
    }
    return rows;
}

void CompanionLink::disconnect() {
    if (databaseHandle_) {
        // Queued on the Courier, not awaited, so the handle is dropped at once.
        courier_.send(player_.folder(), *databaseHandle_, {ports::MSG_DISCONNECT, 0, 0},
                      kDisconnectTimeout);
        databaseHandle_.reset();
    }
    area_.reset();
}

}  // namespace noctiva::companions::link
