#include "broadcast/air_logger.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace noctiva::broadcast {

namespace fs = std::filesystem;

namespace {

constexpr auto kHour = std::chrono::hours(1);

base::WallTime hourStart(base::WallTime t) {
    base::LocalTime local = base::toLocalTime(t);
    local.minute = 0;
    local.second = 0;
    local.millisecond = 0;
    return base::fromLocalTime(local);
}

bool digits(const std::string& s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) {
        return false;
    }
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at),
                       s.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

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

AirLogger::AirLogger(LoggerSettings settings, int sampleRate)
    : settings_(std::move(settings)), rate_(sampleRate), silence_(4096) {}

AirLogger::~AirLogger() {
    close();
}

void AirLogger::anchor(std::uint64_t frame, base::WallTime time) {
    anchorFrame_ = frame;
    anchorTime_ = time;
    anchored_ = true;
}

base::WallTime AirLogger::timeOf(std::uint64_t frame) const {
    const auto delta = static_cast<std::int64_t>(frame) - static_cast<std::int64_t>(anchorFrame_);
    return anchorTime_ + std::chrono::microseconds(delta * 1000000 / rate_);
}

std::uint64_t AirLogger::frameOf(base::WallTime time) const {
    const std::int64_t us =
        std::chrono::duration_cast<std::chrono::microseconds>(time - anchorTime_).count();
    // The first frame at or after `time`.
    const std::int64_t scaled = us * rate_;
    std::int64_t frames = scaled / 1000000;
    if (scaled % 1000000 > 0) {
        ++frames;
    }
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(anchorFrame_) + frames);
}

void AirLogger::openFor(std::uint64_t frame) {
    const base::WallTime start = hourStart(timeOf(frame));
    endFrame_ = frameOf(start + kHour);
    std::error_code ec;
    fs::create_directories(settings_.folder, ec);
    const std::string stem = settings_.folder + loggerFileStem(base::toLocalTime(start));
    const char* ext = codecExtension(settings_.codec);
    // A restart within the hour keeps what was recorded before it.
    std::string path = stem + ext;
    for (int n = 2; fs::exists(path, ec); ++n) {
        path = stem + " (" + std::to_string(n) + ")" + ext;
    }
    EncoderSettings encoding;
    encoding.codec = settings_.codec;
    encoding.sampleRate = rate_;
    encoding.bitrateKbps = settings_.bitrateKbps;
    std::string error;
    encoder_ = AudioEncoder::toFile(path, encoding, error);
    if (!encoder_) {
        error_ = "Logger: " + error;
        path_.clear();
        // Try again in ten seconds rather than at every block.
        retryFrame_ = frame + static_cast<std::uint64_t>(rate_) * 10;
        return;
    }
    error_.clear();
    path_ = path;
    removeOldFiles(start);
}

void AirLogger::close() {
    if (encoder_) {
        if (!encoder_->finish()) {
            error_ = "Logger: " + encoder_->error();
        }
        encoder_.reset();
    }
    path_.clear();
}

void AirLogger::write(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock) {
    if (!anchored_) {
        return;
    }
    if (next_ && clock > *next_) {
        // Fill what the reader lost, so the rest of the hour stays on the wall clock.
        std::uint64_t gap = clock - *next_;
        std::uint64_t at = *next_;
        next_.reset();
        while (gap > 0) {
            const std::size_t n = std::min<std::uint64_t>(gap, silence_.size());
            write(silence_.data(), n, at);
            at += n;
            gap -= n;
        }
    } else if (next_ && clock < *next_) {
        // Already written (the clock never goes back; a repeated block is skipped).
        const std::uint64_t overlap = std::min<std::uint64_t>(*next_ - clock, count);
        frames += overlap;
        count -= overlap;
        clock += overlap;
    }
    while (count > 0) {
        if (encoder_ && clock >= endFrame_) {
            close();
        }
        if (!encoder_ && clock >= retryFrame_) {
            openFor(clock);
        }
        const std::size_t n =
            encoder_ ? static_cast<std::size_t>(std::min<std::uint64_t>(count, endFrame_ - clock))
                     : count;
        if (encoder_ && !encoder_->encode(frames, n)) {
            error_ = "Logger: " + encoder_->error();
            encoder_.reset();
            path_.clear();
            retryFrame_ = clock + static_cast<std::uint64_t>(rate_) * 10;
        }
        frames += n;
        count -= n;
        clock += n;
    }
    next_ = clock;
}

void AirLogger::removeOldFiles(base::WallTime now) {
    if (settings_.keepDays <= 0) {
        return;
    }
    const base::WallTime limit = now - std::chrono::hours(24) * settings_.keepDays;
    std::error_code ec;
    for (fs::directory_iterator it(settings_.folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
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
