/*
 * Opens the named POSIX shared memory area through which the player and a companion pass a search
 * query and its results. It checks that the area belongs to this user, is private and has exactly
 * kSharedAreaSize bytes, then maps it read-write. Slot 0 holds the query, and result i sits at (i
 * + 1) * kRecordSize. Reading is left to readQueryRecord and readResultRecords, which report to
 * the area's log.
 */
#include "companions/ports/shared_area.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "companions/ports/port_error.hpp"
#include "companions/ports/unique_fd.hpp"

namespace noctiva::companions::ports {

std::string SharedArea::defaultName() {
    // A test run gives the player and its companions an area of their own.
    if (const char* name = std::getenv("NOCTIVA_SHARED_AREA"); name && name[0] == '/') {
        return name;
    }
    return "/noctiva-" + std::to_string(getuid()) + "-SHARED_DATA_FILE";
}

SharedArea::SharedArea(std::string name, LogSink log)
    : name_(std::move(name)), log_(std::move(log)) {
    if (!log_) {
        log_ = [](std::string_view) {};
    }
    UniqueFd fd(::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        throw PortError("cannot open the shared area " + name_ + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw PortError("cannot read the shared area " + name_ + ": " + std::strerror(errno));
    }
    // O_CREAT's 0600 applies only to a new area; an existing one must already be ours and carry no
    // group or other bits.
    if (info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        throw PortError("the shared area " + name_ + " is not private to this user");
    }
    // A size of 0 means the area was just created and is sized now; any other size is refused
    // rather than resized.
    if (info.st_size == 0) {
        if (::ftruncate(fd.get(), static_cast<off_t>(kSharedAreaSize)) != 0) {
            throw PortError("cannot size the shared area " + name_ + ": " + std::strerror(errno));
        }
    } else if (static_cast<std::size_t>(info.st_size) != kSharedAreaSize) {
        throw PortError("the shared area " + name_ + " has " + std::to_string(info.st_size) +
                        " bytes, not " + std::to_string(kSharedAreaSize));
    }
    void* view = ::mmap(nullptr, kSharedAreaSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (view == MAP_FAILED) {
        throw PortError("cannot map the shared area " + name_ + ": " + std::strerror(errno));
    }
    data_ = static_cast<std::byte*>(view);
}

SharedArea::~SharedArea() {
    if (data_ != nullptr) {
        ::munmap(data_, kSharedAreaSize);
    }
}

void SharedArea::removeName() {
    ::shm_unlink(name_.c_str());
}

void SharedArea::writeQuery(std::string_view utf8) {
    // The field starts zeroed and is copied whole, so bytes setFieldText leaves untouched
    // overwrite whatever a longer earlier query left.
    std::array<char, kMaxQueryChars + 1> field{};
    playlists::setFieldText(field, utf8, kMaxQueryChars);
    std::memcpy(data_, field.data(), field.size());
}

std::optional<std::string> SharedArea::readQuery() const {
    return readQueryRecord(bytes(), log_);
}

void SharedArea::writeResults(std::span<const playlists::M3uRecord> records) {
    if (records.size() > kMaxResultRecords) {
        throw std::length_error("the shared area holds at most 15000 results");
    }
    if (!records.empty()) {
        // Records are copied as raw bytes from slot 1 on; slots beyond records.size() keep their
        // old contents, and an empty span writes nothing.
        std::memcpy(data_ + kRecordSize, records.data(), records.size() * kRecordSize);
    }
}

void SharedArea::writeResult(std::size_t index, const playlists::M3uRecord& record) {
    if (index >= kMaxResultRecords) {
        throw std::out_of_range("the shared area holds at most 15000 results");
    }
    // Index 0 lands at offset kRecordSize, just past the query slot.
    std::memcpy(data_ + (index + 1) * kRecordSize, &record, kRecordSize);
}

ResultsRead SharedArea::readResults(std::int64_t count) const {
    return readResultRecords(bytes(), count, log_);
}

ResultsRead SharedArea::readResults(
    std::int64_t count, const std::function<void(const playlists::M3uRecord&)>& visit) const {
    return readResultRecords(bytes(), count, log_, visit);
}

}  // namespace noctiva::companions::ports
