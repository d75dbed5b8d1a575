#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "companions/ports/log_sink.hpp"
#include "companions/ports/shared_records.hpp"
#include "playlists/m3u_record.hpp"

namespace noctiva::companions::ports {

// The area shared with the music database: a POSIX shared-memory object of this user, mode
// 0600, mapped whole for reading and writing. Opened by whoever comes first and created when
// missing. There is no lock: the player writes the query only right before it sends a search,
// and the database writes the results before it answers, so each side reads a finished area.
class SharedArea {
  public:
    // "/noctiva-<uid>-SHARED_DATA_FILE", or $NOCTIVA_SHARED_AREA when that is set (tests).
    static std::string defaultName();

    // Throws PortError when the object cannot be created or mapped, belongs to another user,
    // is open to others, or has another size.
    explicit SharedArea(std::string name = defaultName(), LogSink log = stderrLog());
    ~SharedArea();
    SharedArea(const SharedArea&) = delete;
    SharedArea& operator=(const SharedArea&) = delete;

    const std::string& name() const { return name_; }
    // Removes the name; the mapping stays valid for whoever holds it.
    void removeName();

    // Record 0: the text cut to 30 characters, in the stored encoding.
    void writeQuery(std::string_view utf8);
    std::optional<std::string> readQuery() const;

    // Records 1..records.size(); throws std::length_error beyond 15000.
    void writeResults(std::span<const playlists::M3uRecord> records);
    // Result record `index` (0-based: record index + 1 of the area); throws std::out_of_range
    // beyond the 15000th. Lets a writer copy each result straight in from where it keeps it.
    void writeResult(std::size_t index, const playlists::M3uRecord& record);
    ResultsRead readResults(std::int64_t count) const;
    ResultsRead readResults(std::int64_t count,
                            const std::function<void(const playlists::M3uRecord&)>& visit) const;

    std::span<std::byte> bytes() { return {data_, kSharedAreaSize}; }
    std::span<const std::byte> bytes() const { return {data_, kSharedAreaSize}; }

  private:
    std::string name_;
    LogSink log_;
    std::byte* data_ = nullptr;
};

}  // namespace noctiva::companions::ports
