#include "companions/vault/search_server.hpp"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "companions/ports/port.hpp"
#include "companions/ports/port_error.hpp"
#include "playlists/stored_text.hpp"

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
        std::vector<TrackRecord> found;
        try {
            found = store_.search(static_cast<SearchField>(field), *text, kMaxResults);
        } catch (const StoreError& error) {
            options_.log(std::string("vault: the search failed: ") + error.what());
            return 0;
        }
        records_.clear();
        for (const TrackRecord& track : found) {
            if (records_.size() == kMaxResults) {
                break;
            }
            if (auto record = resultRecordOf(track)) {
                records_.push_back(*record);
            } else {
                options_.log("vault: left out a path too long for the player: " + track.path);
            }
        }
        area_->writeResults(records_);
        const auto n = static_cast<std::int32_t>(records_.size());
        port_->send(player_, {ports::MSG_SEARCH, n, 0}, options_.sendTimeout);
        return n;
    }

    Store& store_;
    ports::Handle player_;
    const HiddenServerOptions& options_;
    ports::Port* port_ = nullptr;
    std::unique_ptr<ports::SharedArea> area_;
    std::vector<playlists::M3uRecord> records_;
    bool quit_ = false;
};

}  // namespace

std::optional<playlists::M3uRecord> resultRecordOf(const TrackRecord& track) {
    const std::string path = playlists::storedBytes(track.path);
    if (path.size() > sizeof(playlists::M3uRecord::Path) - 1) {
        return std::nullopt;
    }
    playlists::M3uRecord record = playlists::emptyM3uRecord();
    record.Path[0] = static_cast<char>(static_cast<unsigned char>(path.size()));
    std::memcpy(record.Path + 1, path.data(), path.size());
    playlists::setFieldText(record.Title, track.title, 30);
    playlists::setFieldText(record.Artist, track.artist, 30);
    playlists::setFieldText(record.Album, track.album, 30);
    playlists::setFieldText(record.Year, track.year, 4);
    record.DurationMs = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(track.durationMs, 0, std::numeric_limits<std::int32_t>::max()));
    return record;
}

int runHiddenServer(Store& store, ports::Handle playerHandle, const HiddenServerOptions& options) {
    HiddenServer server(store, playerHandle, options);
    return server.run();
}

}  // namespace noctiva::companions::vault
