/*
 * Checks what the music database wrote into the shared area, and trusts none of it.
 * readResultRecords walks results 1..count. It copies each record out of the area before
 * recordFault tests its length bytes and duration, then hands each accepted record to a visitor.
 * The collecting overload is the same walk with a visitor that appends to a vector.
 * readQueryRecord reads record 0 the same way: copy first, check second.
 */
#include "companions/ports/shared_records.hpp"

#include <array>
#include <cstring>

namespace noctiva::companions::ports {

namespace {

// A field of N bytes holds a length byte and N - 1 characters, so its length byte may run from 0
// to N - 1. The byte is read unsigned, so a byte of 200 counts as 200, not as a negative length.
template <std::size_t N>
bool lengthFits(const char (&field)[N]) {
    return static_cast<unsigned char>(field[0]) <= N - 1;
}

}  // namespace

std::optional<std::string> recordFault(const playlists::M3uRecord& record) {
    if (!lengthFits(record.Title)) {
        return "the title's length runs beyond its field";
    }
    if (!lengthFits(record.Artist)) {
        return "the artist's length runs beyond its field";
    }
    if (!lengthFits(record.Album)) {
        return "the album's length runs beyond its field";
    }
    if (!lengthFits(record.Year)) {
        return "the year's length runs beyond its field";
    }
    if (!lengthFits(record.TextField5) || !lengthFits(record.TextField6)) {
        return "a text's length runs beyond its field";
    }
    if (!lengthFits(record.Path)) {
        return "the path's length runs beyond its field";
    }
    if (record.DurationMs < 0) {
        return "the duration is negative";
    }
    return std::nullopt;
}

ResultsRead readResultRecords(std::span<const std::byte> area, std::int64_t count,
                              const LogSink& log) {
    std::vector<playlists::M3uRecord> records;
    // Reserving only for a count the visiting overload will accept keeps a negative or oversized
    // count from asking for a huge buffer before it is refused.
    if (count > 0 && count <= static_cast<std::int64_t>(kMaxResultRecords)) {
        records.reserve(static_cast<std::size_t>(count));
    }
    ResultsRead read = readResultRecords(
        area, count, log, [&](const playlists::M3uRecord& record) { records.push_back(record); });
    read.records = std::move(records);
    return read;
}

ResultsRead readResultRecords(std::span<const std::byte> area, std::int64_t count,
                              const LogSink& log,
                              const std::function<void(const playlists::M3uRecord&)>& visit) {
    ResultsRead read;
    if (count < 0 || count > static_cast<std::int64_t>(kMaxResultRecords)) {
        read.countRefused = true;
        log("shared area: refused an answer of " + std::to_string(count) + " results");
        return read;
    }
    for (std::size_t k = 1; k <= static_cast<std::size_t>(count); ++k) {
        // Record k spans bytes k*kRecordSize up to (k+1)*kRecordSize, so the first record past the
        // end refuses itself and every later one. With count 5 and an image of three records, k =
        // 3 fails and 5 - 3 + 1 = 3 are refused.
        if ((k + 1) * kRecordSize > area.size()) {
            read.refusedRecords += static_cast<std::size_t>(count) - k + 1;
            log("shared area: results from " + std::to_string(k) + " lie beyond the area");
            break;
        }
        // Copied first: the other program could change the bytes between a check and a use.
        playlists::M3uRecord record;
        std::memcpy(&record, area.data() + k * kRecordSize, kRecordSize);
        if (const auto fault = recordFault(record)) {
            ++read.refusedRecords;
            log("shared area: refused result " + std::to_string(k) + ": " + *fault);
            continue;
        }
        visit(record);
    }
    return read;
}

std::optional<std::string> readQueryRecord(std::span<const std::byte> area, const LogSink& log) {
    // Record 0 starts the area; its query part is a length byte followed by kMaxQueryChars
    // characters.
    if (area.size() < kMaxQueryChars + 1) {
        log("shared area: the query record is missing");
        return std::nullopt;
    }
    std::array<char, kMaxQueryChars + 1> field{};
    std::memcpy(field.data(), area.data(), field.size());
    if (static_cast<unsigned char>(field[0]) > kMaxQueryChars) {
        log("shared area: refused a query whose length byte is " +
            std::to_string(static_cast<unsigned char>(field[0])));
        return std::nullopt;
    }
    return playlists::fieldText(field);
}

}  // namespace noctiva::companions::ports
