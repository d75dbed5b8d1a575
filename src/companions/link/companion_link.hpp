#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/link/child_processes.hpp"
#include "companions/link/courier.hpp"
#include "companions/link/search_worker.hpp"
#include "companions/ports/log_sink.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/shared_area.hpp"
#include "playlists/found_track.hpp"

namespace noctiva::companions::link {

inline constexpr const char* kDatabaseClass = "TVault_main_window";
inline constexpr const char* kDatabaseCaption = "DatabaseWindow";
inline constexpr const char* kGeneratorClass = "TRotagenWnd";
inline constexpr const char* kDatabaseProgram = "vault";
inline constexpr const char* kGeneratorProgram = "rotagen";

struct LinkOptions {
    std::filesystem::path programFolder = companionFolder();
    std::string sharedAreaName = ports::SharedArea::defaultName();
    ports::LogSink log = ports::stderrLog();
    // A companion gets this many looks, one a step, before it counts as not started.
    int startPolls = 50;
    // How long a search may take: the keystroke's answer, or nothing.
    std::chrono::milliseconds searchTimeout{1000};
    // Where the answers to ask() go, on the searching thread (the window queues them to itself).
    SearchWorker::Deliver searchAnswered;
    std::chrono::milliseconds pingTimeout{1000};
};

struct DatabaseOutcome {
    bool found = false;
    std::string sharedAreaError;  // set when the shared area could not be made
};

enum class GeneratorOutcome { Reused, Started, NotStarted };

// The player's side of its link to the companion programs. Starting a companion is not a
// blocking wait: the caller drives step() from its event loop (every 100 ms, as long as busy()),
// each step looks once for the companion's port, and the outcome arrives through the callback
// given to the start, on the thread that calls step(). Everything else is used from that thread
// too. The player's own port is the caller's; the link sends through it so that the player's
// messages are served while a send waits. The messages that need no answer (registering, going)
// and the quick search's queries leave on threads of the link's own: they never hold the caller.
class CompanionLink {
  public:
    CompanionLink(ports::Port& playerPort, LinkOptions options = {});
    ~CompanionLink();
    CompanionLink(const CompanionLink&) = delete;
    CompanionLink& operator=(const CompanionLink&) = delete;

    // Drops the link to a database we had, starts `vault hidden <handle> <DefVault>` and looks
    // for its port; then registers with it and opens the shared area.
    void connectDatabase(const std::string& defVault,
                         std::function<void(const DatabaseOutcome&)> done);
    // Reuses the generator when it answers the ping, else starts `rotagen <DefVault>`.
    void startGenerator(const std::string& defVault, std::function<void(GeneratorOutcome)> done);
    // Starts the database program for the operator, with no link to it. False with `error` set
    // when it cannot be started.
    bool openDatabaseProgram(std::string& error);

    void step();
    bool busy() const { return database_.active || generator_.active; }

    bool databaseConnected() const { return databaseHandle_.has_value(); }
    std::optional<ports::Handle> databaseHandle() const { return databaseHandle_; }
    std::optional<ports::Handle> generatorHandle() const { return generatorHandle_; }

    // Writes the query and sends it; false when no database is linked, the field is not 0..6,
    // or the database did not take it in time. The results arrive at the player's port as
    // MSG_SEARCH, usually before this returns. This waits on the database: the window uses ask().
    bool search(std::string_view text, int field);
    // Asks without waiting: the query goes out on the link's searching thread, and its answer,
    // rows read and all, goes to LinkOptions::searchAnswered with the id returned here. None when
    // no database is linked or the field is not 0..6. An answer whose id is not the last one
    // asked is stale.
    std::optional<std::uint64_t> ask(std::string text, int field);
    // The result rows 1..count of the shared area; refused records are left out (and logged).
    // None when the count itself is refused or there is no area: the rows shown stay as they are.
    std::optional<std::vector<playlists::FoundTrack>> results(std::int64_t count);

    // Tells the database the player is going (without waiting for it) and lets the shared area go.
    void disconnect();

  private:
    struct Start {
        bool active = false;
        pid_t pid = -1;
        int pollsLeft = 0;
    };
    void finishDatabase(std::optional<ports::Handle> found);
    void finishGenerator(std::optional<ports::Handle> found);

    ports::Port& player_;
    LinkOptions options_;
    Courier courier_;
    ChildProcesses children_;
    Start database_;
    Start generator_;
    std::function<void(const DatabaseOutcome&)> databaseDone_;
    std::function<void(GeneratorOutcome)> generatorDone_;
    std::optional<ports::Handle> databaseHandle_;
    std::optional<ports::Handle> generatorHandle_;
    std::shared_ptr<ports::SharedArea> area_;
    std::uint64_t lastAsked_ = 0;
    // Made at the first ask(); its thread holds its own copies of what a search needs.
    std::unique_ptr<SearchWorker> searches_;
};

}  // namespace noctiva::companions::link
