#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "companions/ports/log_sink.hpp"
#include "playlists/m3u_record.hpp"

namespace noctiva::companions::ports {

// The area the player shares with the music database: 15001 records in the M3U record layout.
// Record 0 is the player's query (a length byte and up to 30 characters in the Title field),
// records 1 to n the database's answer to it.
inline constexpr std::size_t kRecordSize = sizeof(playlists::M3uRecord);
inline constexpr std::size_t kRecordCount = 15001;
inline constexpr std::size_t kSharedAreaSize = kRecordSize * kRecordCount;
inline constexpr std::size_t kMaxResultRecords = kRecordCount - 1;
inline constexpr std::size_t kMaxQueryChars = 30;
static_assert(kSharedAreaSize == 6360424);

// What was read of an answer. The area is written by another program, so nothing in it is
// trusted: a count outside 0..15000 refuses the whole answer, and a record whose length byte
// runs beyond its field or whose duration is negative is left out. Each refusal is logged.
struct ResultsRead {
    std::vector<playlists::M3uRecord> records;  // the accepted records, in order
    std::size_t refusedRecords = 0;
    bool countRefused = false;
};

// Why a result record cannot be used; none when it can.
std::optional<std::string> recordFault(const playlists::M3uRecord& record);

// Results 1..count of an area image (`area` may be shorter than a whole area: records past its
// end are refused as missing).
ResultsRead readResultRecords(std::span<const std::byte> area, std::int64_t count,
                              const LogSink& log);
// The same, handing each accepted record to `visit` (a private copy, checked) instead of
// keeping them: `records` of the answer stays empty, so a full answer costs no 6 MB buffer.
ResultsRead readResultRecords(std::span<const std::byte> area, std::int64_t count,
                              const LogSink& log,
                              const std::function<void(const playlists::M3uRecord&)>& visit);

// The query text of record 0 in UTF-8; none when its length byte runs beyond 30 characters.
std::optional<std::string> readQueryRecord(std::span<const std::byte> area, const LogSink& log);

}  // namespace noctiva::companions::ports
