#include "companions/link/search_worker.hpp"

#include <utility>

#include "companions/ports/port.hpp"

namespace noctiva::companions::link {

SearchWorker::SearchWorker(Deliver deliver)
    : deliver_(std::move(deliver)), thread_([this] { run(); }) {}

SearchWorker::~SearchWorker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void SearchWorker::ask(std::uint64_t id, std::string text, int field, SearchTarget target) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Request{id, std::move(text), field, std::move(target)};
    }
    wake_.notify_one();
}

void SearchWorker::run() {
    for (;;) {
        std::optional<Request> request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
            if (stop_) {
                return;
            }
            request.swap(waiting_);
        }
        SearchAnswer answer = send(*request);
        if (deliver_) {
            deliver_(std::move(answer));
        }
    }
}

SearchAnswer SearchWorker::send(const Request& request) {
    SearchAnswer answer;
    answer.id = request.id;
    if (!request.target.area) {
        return answer;
    }
    // The area has no lock: the query is written only here, right before its send, and the
    // database writes the results before it answers, so the rows read below are this query's.
    // Nothing is served while this waits: the database's own message to the player reaches the
    // player's port on the thread that owns it.
    request.target.area->writeQuery(request.text);
    const std::optional<std::int32_t> count =
        ports::sendMessage(request.target.folder, request.target.database,
                           {ports::MSG_SEARCH, request.field, 0}, request.target.timeout);
    if (!count) {
        return answer;
    }
    answer.answered = true;
    std::vector<playlists::FoundTrack> rows;
    if (*count > 0 && *count <= static_cast<std::int32_t>(ports::kMaxResultRecords)) {
        rows.reserve(static_cast<std::size_t>(*count));
    }
    const ports::ResultsRead read =
        request.target.area->readResults(*count, [&](const playlists::M3uRecord& record) {
            rows.push_back(playlists::foundTrackOf(record));
        });
    if (!read.countRefused) {
        answer.rows = std::move(rows);
    }
    return answer;
}

}  // namespace noctiva::companions::link
