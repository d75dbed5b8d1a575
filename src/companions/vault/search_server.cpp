#include "companions/vault/search_server.hpp"

#include <poll.h>

#include <future>
#include <limits>
#include <memory>
#include <vector>

#include "companions/ports/port.hpp"
#include "companions/ports/port_error.hpp"

namespace noctiva::companions::vault {

namespace {

constexpr std::int64_t kFieldCount = 7;

class HiddenServer {
  public:
    HiddenServer(Store& store, ports::Handle player, const HiddenServerOptions& options)
        : store_(store), player_(player), options_(options) {}

    int run() {
        const ports::PortFolder folder =
            options_.folder ? *options_.folder : ports::PortFolder::forUser();
        std::unique_ptr<ports::Port> port;
        try {
            ports::PortOptions portOptions;
            portOptions.log = options_.log;
            port = std::make_unique<ports::Port>(
                folder, "TVault_main_window", "DatabaseWindow" + std::to_string(player_),
                [this](const ports::Message& message) { return handle(message); }, portOptions);
        } catch (const std::exception& error) {
            options_.log(std::string("vault: ") + error.what());
            return 1;
        }
        port_ = port.get();
        if (options_.ready) {
            options_.ready(port->handle());
        }
        // Read while the operator has yet to type: the first keystroke must not wait for it.
        startReading();
        auto lastCheck = std::chrono::steady_clock::now();
        while (!quit_ && !(options_.stop && *options_.stop)) {
            pollfd one{port->fd(), POLLIN, 0};
            if (::poll(&one, 1, 100) > 0) {
                port->processPending();
            }
            const auto now = std::chrono::steady_clock::now();
            if (now - lastCheck >= options_.playerCheck) {
                lastCheck = now;
                if (!ports::portExists(folder, player_)) {
                    options_.log("vault: the player is gone; the search server ends");
                    break;
                }
            }
        }
        return 0;
    }

  private:
    std::int32_t handle(const ports::Message& message) {
        switch (message.msg) {
            case ports::MSG_REGISTER:
                if (message.wParam > 0 &&
                    message.wParam <= std::numeric_limits<std::int32_t>::max()) {
                    player_ = static_cast<ports::Handle>(message.wParam);
                }
                return 0;
            case ports::MSG_DISCONNECT:
                quit_ = true;
                return 0;
            case ports::MSG_SEARCH:
                return search(message.wParam);
            default:
                return 0;
        }
    }

    std::int32_t search(std::int64_t field) {
        if (field < 0 || field >= kFieldCount) {
            options_.log("vault: refused a search in field " + std::to_string(field));
            return 0;
        }
        if (!area_) {
            try {
                area_ = std::make_unique<ports::SharedArea>(options_.sharedAreaName, options_.log);
            } catch (const ports::PortError& error) {
                options_.log(std::string("vault: ") + error.what());
                return 0;
            }
        }
        const std::optional<std::string> text = area_->readQuery();
        if (!text) {
            return 0;
        }
        const bool reached = refreshIndex();
        std::size_t n = 0;
        if (index_) {
            // Each record was made when the index was built: the answer is a copy per result.
            for (const std::uint32_t position :
                 index_->search(static_cast<SearchField>(field), *text, kMaxResults)) {
                if (const playlists::M3uRecord* record = index_->record(position)) {
                    area_->writeResult(n++, *record);
                } else {
                    options_.log("vault: left out a path too long for the player: " +
                                 index_->track(position).path);
                }
            }
        }
        const auto count = static_cast<std::int32_t>(n);
        port_->send(player_, {ports::MSG_SEARCH, count, reached ? 0 : 1}, options_.sendTimeout);
        return count;
    }

    // Brings the index up to date with the library as far as it can without keeping the player
    // waiting: the first index is read at once, later ones on a worker while the old one
    // answers. False when the library could not be reached (the index stays as it was).
    bool refreshIndex() {
        if (rebuild_.valid()) {
            // The first reading is waited for: there is nothing else to answer from.
            if (index_ && rebuild_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                return reached_;  // the worker holds the store until it is done
            }
            try {
                index_ = rebuild_.get();
            } catch (const std::exception& error) {
                noteReach(false, std::string("could not read the library: ") + error.what());
                return false;
            }
        }
        try {
            const std::uint64_t revision = store_.revision();
            if (!index_) {
                index_ = SearchIndex::build(store_);
            } else if (revision != index_->revision()) {
                startReading();
            }
            noteReach(true);
            return true;
        } catch (const std::exception& error) {
            noteReach(false, std::string("the library cannot be searched: ") + error.what());
            return false;
        }
    }

    // Logs when the library goes out of reach and when it comes back, once each: a server
    // that stays away for an hour must not write a line per keystroke.
    void noteReach(bool reached, const std::string& why = {}) {
        if (reached != reached_) {
            options_.log(reached ? std::string("vault: the library can be searched again")
                                 : "vault: " + why);
        }
        reached_ = reached;
    }

    void startReading() {
        rebuild_ =
            std::async(std::launch::async, [&store = store_] { return SearchIndex::build(store); });
    }

    Store& store_;
    ports::Handle player_;
    const HiddenServerOptions& options_;
    ports::Port* port_ = nullptr;
    std::unique_ptr<ports::SharedArea> area_;
    std::optional<SearchIndex> index_;
    std::future<SearchIndex> rebuild_;
    bool reached_ = true;
    bool quit_ = false;
};

}  // namespace

int runHiddenServer(Store& store, ports::Handle playerHandle, const HiddenServerOptions& options) {
    HiddenServer server(store, playerHandle, options);
    return server.run();
}

}  // namespace noctiva::companions::vault
