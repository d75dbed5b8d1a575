#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "companions/ports/log_sink.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port_folder.hpp"
#include "companions/ports/shared_area.hpp"
#include "companions/vault/search_index.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

struct HiddenServerOptions {
    // Where the ports are; the user's own folder when not given.
    std::optional<ports::PortFolder> folder;
    std::string sharedAreaName = ports::SharedArea::defaultName();
    ports::LogSink log = ports::stderrLog();
    // How often the server looks whether its player is still there.
    std::chrono::milliseconds playerCheck{1000};
    std::chrono::milliseconds sendTimeout{2000};
    // Set from outside (a signal handler's flag, a test) to end the loop.
    const std::atomic<bool>* stop = nullptr;
    // Called once the port is open, with its handle.
    std::function<void(ports::Handle)> ready;
};

// The database as the player's hidden search server: a port of class "TVault_main_window"
// captioned "DatabaseWindow<player handle>", so that the player that started it finds it. On
// MSG_SEARCH it reads the query from the shared area, searches the library in the field wParam
// names, writes the results to records 1..n and sends the player MSG_SEARCH with n (and lParam
// 1 when the library could not be reached, so the results are what it last knew; else 0) before
// it answers n. It searches a SearchIndex of `store`, read at the first search and read again
// on a worker thread whenever the store's revision moved on, answering from the old one
// meanwhile. It ends when the player sends MSG_DISCONNECT or its port is gone. Returns the exit
// code: 0, or 1 when the port cannot be opened.
int runHiddenServer(Store& store, ports::Handle playerHandle,
                    const HiddenServerOptions& options = {});

}  // namespace noctiva::companions::vault
