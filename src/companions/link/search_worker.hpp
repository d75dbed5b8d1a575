#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "companions/ports/messages.hpp"
#include "companions/ports/port_folder.hpp"
#include "companions/ports/shared_area.hpp"
#include "playlists/found_track.hpp"

namespace noctiva::companions::link {

// Where a search goes: the database's port, and the area the query and its results pass through
// (shared, so that a link dropped meanwhile does not pull it from under a search on its way).
struct SearchTarget {
    ports::PortFolder folder;
    ports::Handle database = 0;
    std::shared_ptr<ports::SharedArea> area;
    // How long the database may take before the search is given up and the next one sent.
    std::chrono::milliseconds timeout{1000};
};

struct SearchAnswer {
    std::uint64_t id = 0;  // the request it answers
    // False when the database did not take the query in time, or is gone.
    bool answered = false;
    // The result rows; none when the database's count was refused (the rows shown stay).
    std::optional<std::vector<playlists::FoundTrack>> rows;
};

// Sends the quick search's queries to the database on a thread of its own, so that whoever asks
// never waits on the socket. One query is on its way at a time; of those asked meanwhile only
// the newest is sent next, since the older ones are out of date before they could be answered.
// Every query sent gets one answer, handed to `deliver` on the worker's thread; telling a stale
// answer from the current one is the asker's affair (it knows which id it asked last).
class SearchWorker {
  public:
    using Deliver = std::function<void(SearchAnswer)>;

    explicit SearchWorker(Deliver deliver);
    // Waits for the query on its way, at most its time-out; those not yet sent are dropped.
    ~SearchWorker();
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // Returns at once: the query replaces any other still waiting to be sent.
    void ask(std::uint64_t id, std::string text, int field, SearchTarget target);

  private:
    struct Request {
        std::uint64_t id = 0;
        std::string text;
        int field = 0;
        SearchTarget target;
    };
    void run();
    static SearchAnswer send(const Request& request);

    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once everything it uses is made
};

}  // namespace noctiva::companions::link
