// Stands in for the companion programs in tests of the player's link: started as "vault" it is
// the hidden search server over a library read from the database path (lines of artist, title,
// path and duration, tab-separated); started as "rotagen" it is a generator that answers the
// ping. While its library file is gone, the library counts as out of reach. Either way it appends
// its arguments to $NOCTIVA_FAKE_LOG, one line a start, so tests see exactly what it was given.
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "companion_programs/memory_store.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/vault/search_server.hpp"

namespace {

std::atomic<bool> stopRequested{false};

void onTerm(int) {
    stopRequested = true;
}

void logArguments(int argc, char** argv) {
    const char* logPath = std::getenv("NOCTIVA_FAKE_LOG");
    if (logPath == nullptr) {
        return;
    }
    std::ofstream log(logPath, std::ios::app);
    log << std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc; ++i) {
        log << '\x1f' << argv[i];
    }
    log << '\n';
}

int runGenerator() {
    using namespace noctiva::companions::ports;
    std::optional<Handle> player;
    Port port(PortFolder::forUser(), "TRotagenWnd", "Rotagen", [&](const Message& m) {
        if (m.msg == MSG_REGISTER) {
            player = static_cast<Handle>(m.wParam);
        }
        return m.msg == MSG_PING ? kGeneratorPingAnswer : 0;
    });
    while (!stopRequested) {
        pollfd one{port.fd(), POLLIN, 0};
        if (::poll(&one, 1, 100) > 0) {
            port.processPending();
        }
        if (player && !portExists(port.folder(), *player)) {
            break;
        }
    }
    return 0;
}

// The library read from its file at start; while the file is gone the library counts as out of
// reach, as a database server that went away.
class FileLibrary : public noctiva::test::MemoryStore {
  public:
    explicit FileLibrary(std::string path) : MemoryStore(fromFile(path)), path_(std::move(path)) {}
    std::uint64_t revision() override {
        reachable();
        return MemoryStore::revision();
    }
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        reachable();
        MemoryStore::forEachTrack(visit);
    }

  private:
    void reachable() const {
        if (!std::filesystem::exists(path_)) {
            throw noctiva::companions::vault::StoreError("the library " + path_ + " is gone");
        }
    }
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, onTerm);
    logArguments(argc, argv);
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    if (name == "rotagen") {
        return runGenerator();
    }
    if (argc == 4 && std::string(argv[1]) == "hidden") {
        FileLibrary store(argv[3]);
        noctiva::companions::vault::HiddenServerOptions options;
        options.stop = &stopRequested;
        return noctiva::companions::vault::runHiddenServer(store, std::atoi(argv[2]), options);
    }
    return 0;  // the operator's own database window: nothing to show here
}
