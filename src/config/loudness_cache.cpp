/*
 * Caches loudness measurements per file path, valid only while the file's size and nanosecond
 * modification time from stat still match. Load replaces the map from a text file and rejects the
 * whole file on any bad line. Store rounds to hundredths through keptPrecision, so the two-decimal
 * text that Serialise writes reads back as the same double. Serialise and Write are split so that
 * an owner can copy the text under its lock and do the slow write afterwards; all members share
 * the one map.
 */
#include "config/loudness_cache.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

namespace noctiva::config {

namespace {

// Load compares the entire first line with this text, so any change here makes existing cache
// files read as another format and every track gets measured again.
constexpr std::string_view kHeader = "# noctiva loudness 1";

// Finite values are fixed-point with two decimals, e.g. -14.0 as "-14.00", matching the hundredths
// keptPrecision leaves.
void appendNumber(std::string& out, double value) {
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, result.ptr);
}

// Only "-inf" and fixed-point numbers that fill the whole field are accepted; trailing text,
// exponent form or any other non-finite result fails, and with it the whole file.
bool parseNumber(std::string_view text, double& value) {
    if (text == "-inf") {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// Base 10 over the whole field; a leading minus is allowed, but spaces or a plus sign fail.
bool parseInteger(std::string_view text, std::int64_t& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Splits off the text up to the next tab; false when there is none.
bool nextField(std::string_view& rest, std::string_view& field) {
    const std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) {
        return false;
    }
    field = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
    return true;
}

}  // namespace

audio::LoudnessMeasure keptPrecision(const audio::LoudnessMeasure& measure) {
    // For example, -23.456 becomes round(-2345.6) / 100 = -23.46; infinities pass unchanged.
    auto round = [](double value) {
        // Integer hundredths divided by 100 give the same double as reading the text back.
        return std::isfinite(value) ? std::round(value * 100.0) / 100.0 : value;
    };
    return {round(measure.lufs), round(measure.truePeakDbtp)};
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file gets that file's stamp; directories
    // and failed calls give none.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // Nanoseconds since the epoch: 1 s and 5 ns give 1000000005.
    return FileStamp{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                         static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::string loudnessCachePath(const std::string& dataFolder) {
    return dataFolder + "Cache/Loudness.txt";
}

std::string LoudnessCache::Load(const std::string& file) {
    // Cleared first, so every return, including each error, leaves the cache empty or filled only
    // from this file.
    entries_.clear();
    std::error_code ec;
    // An error from exists counts as a missing file: an empty cache and no message.
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    std::string content;
    if (!base::readWholeFile(file, content)) {
        return "не удалось прочитать файл " + file;
    }
    std::string_view rest(content);
    const std::size_t headerEnd = rest.find('\n');
    if (headerEnd == std::string_view::npos || rest.substr(0, headerEnd) != kHeader) {
        return "файл " + file +
               " повреждён или другого формата; громкость треков будет измерена заново";
    }
    rest.remove_prefix(headerEnd + 1);
    int lineNumber = 1;
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            // The last line always ends with a line break: without one the file was cut short.
            entries_.clear();
            return "файл " + file + " обрезан (строка " + std::to_string(lineNumber) +
                   "); громкость треков будет измерена заново";
        }
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        std::string_view lufs, peak, size, mtime;
        Entry entry;
        // The path is whatever follows the fourth tab and may itself contain tabs; an empty path
        // fails the line.
        if (!nextField(line, lufs) || !nextField(line, peak) || !nextField(line, size) ||
            !nextField(line, mtime) || line.empty() || !parseNumber(lufs, entry.measure.lufs) ||
            !parseNumber(peak, entry.measure.truePeakDbtp) ||
            !parseInteger(size, entry.stamp.size) || !parseInteger(mtime, entry.stamp.mtimeNs)) {
            entries_.clear();
            return "файл " + file + " повреждён (строка " + std::to_string(lineNumber) +
                   "); громкость треков будет измерена заново";
        }
        // A repeated path replaces the earlier line's entry.
        entries_.insert_or_assign(std::string(line), entry);
    }
    return {};
}

base::WriteOutcome LoudnessCache::Write(const std::string& file, const std::string& content) {
    std::error_code ec;
    // A failure to create the folder is ignored here; writeFileAtomically then reports the failed
    // write.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    return base::writeFileAtomically(file, content);
}

std::string LoudnessCache::Serialise() const {
    std::string content(kHeader);
    content += '\n';
    // Line order follows the unordered_map and can change between saves. Every line ends with
    // "\n", as Load requires of the last one.
    for (const auto& [path, entry] : entries_) {
        appendNumber(content, entry.measure.lufs);
        content += '\t';
        appendNumber(content, entry.measure.truePeakDbtp);
        content += '\t';
        content += std::to_string(entry.stamp.size);
        content += '\t';
        content += std::to_string(entry.stamp.mtimeNs);
        content += '\t';
        content += path;
        content += '\n';
    }
    return content;
}

std::optional<audio::LoudnessMeasure> LoudnessCache::Find(const std::string& path,
                                                          const FileStamp& stamp) const {
    const auto found = entries_.find(path);
    // Exact string match on the path; an entry for another size or modification time counts as
    // absent rather than stale.
    if (found == entries_.end() || !(found->second.stamp == stamp)) {
        return std::nullopt;
    }
    return found->second.measure;
}

bool LoudnessCache::Store(const std::string& path, const FileStamp& stamp,
                          const audio::LoudnessMeasure& measure) {
    // A line break would split the record, and an empty path would fail Load's check, so both are
    // refused. Tabs are allowed because the path is the last field.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    entries_.insert_or_assign(path, Entry{stamp, keptPrecision(measure)});
    return true;
}

}  // namespace noctiva::config
