#include "broadcast/air_logger.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace noctiva::broadcast {

namespace fs = std::filesystem;

namespace {

constexpr auto kHour = std::chrono::hours(1);
// Air between two attempts at a file that could not be written.
constexpr int kRetrySeconds = 60;
// How far before the end of the last hour a frame may be placed and still go to the next one.
constexpr auto kHourOverlap = std::chrono::seconds(1);
// Names tried for one hour: "HH", "HH (2)" ... "HH (99)".
constexpr int kMaxNames = 99;

bool digits(const std::string& s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) {
        return false;
    }
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at),
                       s.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What is found under an hour file's name, following links to what they name.
struct Found {
    enum Kind { Free, InPlace, Taken } kind = Taken;
    std::string createAt;  // Free: where the new file goes (a dangling link's target)
};

Found inspect(const std::string& name) {
    fs::path path = name;
    for (int depth = 0; depth < 8; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            return errno == ENOENT ? Found{Found::Free, path.string()} : Found{};
        }
        if (S_ISLNK(st.st_mode)) {
            // The link is kept and what it names is written.
            std::error_code ec;
            const fs::path target = fs::read_symlink(path, ec);
            if (ec) {
                return {};
            }
            path = target.is_absolute() ? target : path.parent_path() / target;
            continue;
        }
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ||
            (S_ISREG(st.st_mode) && st.st_size == 0)) {
            // A pipe or a device is written in place; so is an empty file, which holds nothing
            // to lose.
            return {Found::InPlace, {}};
        }
        // A file with something in it (a run of this hour before a restart, perhaps cut off in
        // the middle) is never written into; nor is a folder.
        return {};
    }
    return {};
}

}  // namespace

const std::string AirLogger::kNone;

std::string loggerFileStem(const base::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d", t.year, t.month, t.day, t.hour);
    return text;
}

std::optional<base::LocalTime> loggerFileHour(const std::string& name) {
    // YYYY-MM-DD_HH[ (N)].ogg|.mp3
    if (name.size() < 17 || !digits(name, 0, 4) || name[4] != '-' || !digits(name, 5, 2) ||
        name[7] != '-' || !digits(name, 8, 2) || name[10] != '_' || !digits(name, 11, 2)) {
        return std::nullopt;
    }
    const std::string ext = name.substr(name.size() - 4);
    if (ext != ".ogg" && ext != ".mp3") {
        return std::nullopt;
    }
    const std::string middle = name.substr(13, name.size() - 17);
    if (!middle.empty() && (middle.size() < 4 || middle.substr(0, 2) != " (" ||
                            middle.back() != ')' || !digits(middle, 2, middle.size() - 3))) {
        return std::nullopt;
    }
    base::LocalTime t;
    t.year = std::stoi(name.substr(0, 4));
    t.month = std::stoi(name.substr(5, 2));
    t.day = std::stoi(name.substr(8, 2));
    t.hour = std::stoi(name.substr(11, 2));
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23) {
        return std::nullopt;
    }
    return t;
}

AirLogger::AirLogger(LoggerSettings settings, int sampleRate, LogFileSystem* files)
    : settings_(std::move(settings)),
      rate_(sampleRate),
      files_(files != nullptr ? *files : posixFiles_),
      silence_(4096) {}

AirLogger::~AirLogger() {
    close();
}

void AirLogger::write(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock,
                      base::WallTime time) {
    const auto baseClock = static_cast<std::int64_t>(clock);
    const auto timeAt = [&](std::uint64_t frame) {
        const std::int64_t delta = static_cast<std::int64_t>(frame) - baseClock;
        return time + std::chrono::nanoseconds(delta * 1000000000 / rate_);
    };
    if (next_ && clock > *next_) {
        // Fill what the reader lost, so the rest of the hour keeps its time.
        std::uint64_t at = *next_;
        next_.reset();
        while (at < clock) {
            const std::size_t n = std::min<std::uint64_t>(clock - at, silence_.size());
            write(silence_.data(), n, at, timeAt(at));
            at += n;
        }
    } else if (next_ && clock < *next_) {
        // Already written (the clock never goes back; a repeated block is skipped).
        const std::uint64_t overlap = std::min<std::uint64_t>(*next_ - clock, count);
        frames += overlap;
        count -= overlap;
        clock += overlap;
    }
    while (count > 0) {
        if (!inHour_) {
            startHour(timeAt(clock));
        }
        // The frame mixed nearest the top of the next hour starts the next file.
        // (Bounded so that a clock set far off cannot overflow the sum.)
        const std::int64_t ns = std::clamp<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(hourStart_ + kHour - time).count(),
            0, std::chrono::nanoseconds(2 * kHour).count());
        const std::int64_t cut = baseClock + (ns * rate_ + 500000000) / 1000000000;
        if (cut <= static_cast<std::int64_t>(clock)) {
            endHour(clock);
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(count, static_cast<std::uint64_t>(cut) - clock));
        encode(frames, n, clock);
        frames += n;
        count -= n;
        clock += n;
    }
    next_ = clock;
}

void AirLogger::startHour(base::WallTime time) {
    base::LocalTime local = base::toLocalTime(time);
    local.minute = 0;
    local.second = 0;
    local.millisecond = 0;
    hourStart_ = base::fromLocalTime(local);
    // A frame half a frame before the top of the hour already belongs to the next file; nor
    // does a clock set back by a moment open the hour just ended again.
    if (lastHourEnd_ && hourStart_ < *lastHourEnd_ && *lastHourEnd_ - time < kHourOverlap) {
        hourStart_ = *lastHourEnd_;
    }
    inHour_ = true;
}

void AirLogger::encode(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock) {
    if (!encoder_ && clock >= retryFrame_) {
        std::string what;
        if (!startSegment(what)) {
            fail(what, clock);
        }
    }
    if (encoder_) {
        if (encoder_->encode(frames, count)) {
            const std::int64_t size = file_->size();
            if (size > goodSize_) {
                goodSize_ = size;
                audioInFile_ = true;
                if (!recording_) {
                    recording_ = true;
                    error_.clear();
                }
            }
            return;
        }
        fail("cannot write '" + path_ + "' (" +
                 (!writeError_.empty() ? writeError_ : encoder_->error()) + ")",
             clock);
    }
    lostFrames_ += count;
}

bool AirLogger::openHourFile(std::string& what) {
    std::error_code ec;
    fs::create_directories(settings_.folder, ec);
    if (ec) {
        what = "cannot create the folder '" + settings_.folder + "' (" + ec.message() + ")";
        return false;
    }
    const std::string stem = settings_.folder + loggerFileStem(base::toLocalTime(hourStart_));
    const std::string ext = codecExtension(settings_.codec);
    for (int n = 1; n <= kMaxNames; ++n) {
        const std::string name = n == 1 ? stem + ext : stem + " (" + std::to_string(n) + ")" + ext;
        const Found found = inspect(name);
        if (found.kind == Found::Taken) {
            continue;
        }
        std::string error;
        file_ =
            files_.open(found.kind == Found::Free ? found.createAt : name,
                        found.kind == Found::Free ? LogOpen::CreateNew : LogOpen::InPlace, error);
        if (!file_) {
            struct stat st {};
            if (found.kind == Found::Free && ::lstat(found.createAt.c_str(), &st) == 0) {
                continue;  // taken a moment ago
            }
            what = "cannot write '" + name + "' (" + error + ")";
            return false;
        }
        path_ = name;
        createdPath_ = found.kind == Found::Free ? found.createAt : std::string();
        goodSize_ = 0;
        audioInFile_ = false;
        removeOldFiles(hourStart_);
        return true;
    }
    what = "no free name for '" + stem + ext + "'";
    return false;
}

bool AirLogger::startSegment(std::string& what) {
    writeError_.clear();
    bool fresh = false;
    if (file_) {
        // The same hour after a failure: on after the last whole page that reached the file.
        if (!file_->truncate(goodSize_)) {
            what = "cannot write '" + path_ + "' (" + file_->error() + ")";
            return false;
        }
    } else {
        if (!openHourFile(what)) {
            return false;
        }
        fresh = true;
    }
    EncoderSettings encoding;
    encoding.codec = settings_.codec;
    encoding.sampleRate = rate_;
    encoding.bitrateKbps = settings_.bitrateKbps;
    LogFile* file = file_.get();
    AudioEncoder::Seek seek;
    if (fresh && file->seekable()) {
        // A file of its own: an MP3 gets its gapless header at the end.
        seek = [file](std::int64_t offset, int whence) { return file->seek(offset, whence); };
    }
    std::string error;
    encoder_ = AudioEncoder::toStream(
        [this, file](const std::uint8_t* data, std::size_t size) {
            if (!file->write(data, size)) {
                writeError_ = file->error();
                return false;
            }
            return true;
        },
        encoding, error, seek);
    if (!encoder_) {
        what =
            "cannot write '" + path_ + "' (" + (!writeError_.empty() ? writeError_ : error) + ")";
        return false;
    }
    if (!audioInFile_) {
        goodSize_ = file_->size();
    }
    return true;
}

void AirLogger::fail(const std::string& what, std::uint64_t clock) {
    encoder_.reset();
    if (file_) {
        if (!audioInFile_ || !file_->seekable()) {
            // Nothing worth keeping (or a pipe, opened again later): no empty file stays behind.
            dropFile();
        } else {
            // Space for the next attempt; what it cannot cut now is cut at the retry.
            (void)file_->truncate(goodSize_);
        }
    }
    recording_ = false;
    // One message for as long as the same thing goes wrong.
    error_ = "Logger: " + what + "; the air is not being recorded, trying again once a minute";
    if (firstFailure_.empty()) {
        firstFailure_ = what;
    }
    retryFrame_ = clock + static_cast<std::uint64_t>(rate_) * kRetrySeconds;
}

void AirLogger::dropFile() {
    file_.reset();
    if (!createdPath_.empty()) {
        struct stat st {};
        if (::lstat(createdPath_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ::unlink(createdPath_.c_str());
        }
        createdPath_.clear();
    }
    goodSize_ = 0;
    audioInFile_ = false;
}

void AirLogger::endHour(std::uint64_t clock) {
    if (encoder_ && encoder_->finish()) {
        // The encoder's last frames (all of a very short hour) come out only now.
        if (file_->size() > goodSize_) {
            audioInFile_ = true;
        }
    } else if (encoder_) {
        // The end of the file (the encoder's last frames, the header) is missing.
        const std::string what = "cannot finish '" + path_ + "' (" +
                                 (!writeError_.empty() ? writeError_ : encoder_->error()) + ")";
        encoder_.reset();
        if (file_ && audioInFile_ && file_->seekable()) {
            (void)file_->truncate(goodSize_);
        }
        fail(what, clock);
    }
    encoder_.reset();
    if (file_ && !audioInFile_) {
        dropFile();
    }
    file_.reset();
    createdPath_.clear();
    if (inHour_) {
        lastHourEnd_ = hourStart_ + kHour;
    }
    inHour_ = false;
}

void AirLogger::close() {
    endHour(next_.value_or(0));
}

void AirLogger::removeOldFiles(base::WallTime now) {
    if (settings_.keepDays <= 0) {
        return;
    }
    const base::WallTime limit = now - std::chrono::hours(24) * settings_.keepDays;
    std::error_code ec;
    for (fs::directory_iterator it(settings_.folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Only files: a link, a pipe or a device under a logger's name is someone's choice.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        const auto hour = loggerFileHour(name);
        if (hour && base::fromLocalTime(*hour) + kHour <= limit) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

}  // namespace noctiva::broadcast
