/*
 * Streams stereo float frames into a WAV file whose header is first written with placeholder sizes
 * and patched when the writer finishes. Open chooses between a temporary file beside the target,
 * for a regular or missing target, and writing straight into the target, for devices and pipes.
 * Write appends frames and counts them. Finish patches the sizes, syncs, closes and renames the
 * temporary file into place, while Abandon, also run by fail and the destructor, closes and
 * deletes any unfinished temporary file. The header has a fixed 94-byte layout so the size fields
 * sit at known offsets for the later patch.
 */
#include "cli/float_wav_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/write_target.hpp"

namespace noctiva::cli {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the WAV data is written as the samples lie in memory");

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 4;
// RIFF header, JUNK (room for ds64), fmt (IEEE float with cbSize), fact, data header.
constexpr std::size_t kRiffSizeAt = 4;
constexpr std::size_t kJunkAt = 12;
// 28 bytes is exactly a ds64 body, three 64-bit sizes and a 32-bit table count, so RF64 can
// overwrite the JUNK chunk without moving anything else.
constexpr std::size_t kJunkBody = 28;
// JUNK sits at 12, after "RIFF", its size and "WAVE"; then come its 8-byte header and 28-byte
// body, then fmt's 8-byte header and 18-byte body: fact starts at 74, data at 86 and the samples
// at 94.
constexpr std::size_t kFactAt = kJunkAt + 8 + kJunkBody + 8 + 18;
constexpr std::size_t kDataAt = kFactAt + 12;
constexpr std::size_t kHeaderSize = kDataAt + 8;
// The size written when the length is not known, and also the limit up to which a plain RIFF size
// fits.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}
void put64(std::string& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

std::string header(int rate, std::uint32_t riffSize, std::uint32_t frames, std::uint32_t dataSize) {
    std::string b;
    b += "RIFF";
    put32(b, riffSize);
    b += "WAVEJUNK";
    put32(b, kJunkBody);
    b.append(kJunkBody, '\0');
    b += "fmt ";
    put32(b, 18);
    put16(b, 3);  // IEEE float
    put16(b, kChannels);
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate) * kBytesPerFrame);
    put16(b, kBytesPerFrame);
    put16(b, 32);
    put16(b, 0);
    b += "fact";
    put32(b, 4);
    put32(b, frames);
    b += "data";
    put32(b, dataSize);
    return b;
}

// A failing stat, as for a target that does not exist yet, counts as missing, so a new file also
// goes through a temporary file.
bool isRegularOrMissing(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

FloatWavWriter::~FloatWavWriter() {
    Abandon();
}

bool FloatWavWriter::fail(const char* step) {
    // The message is built before Abandon runs, so errno still holds the failed step's error
    // rather than one from closing or unlinking.
    error_ = std::string(step) + " '" + path_ + "': " + std::strerror(errno);
    Abandon();
    return false;
}

bool FloatWavWriter::Open(const std::string& path, int sampleRate) {
    // Through a symbolic link the file it names is replaced; the link stays.
    path_ = base::resolveWriteTarget(path);
    frames_ = 0;
    int fd = -1;
    if (isRegularOrMissing(path_)) {
        if (const int refusal = base::replaceRefusal(path_); refusal != 0) {
            errno = refusal;
            return fail("cannot replace");
        }
        // tempPath_ is handed to createTempBeside; from here on a non-empty tempPath_ marks the
        // temporary route, which Finish renames and Abandon deletes.
        fd = base::createTempBeside(path_, tempPath_);
        if (fd < 0) {
            return fail("cannot create");
        }
        // mkstemp makes the file private; the finished file gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    } else {
        // Opened without O_CREAT or O_TRUNC: the existing device or pipe is only written to.
        fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return fail("cannot open");
        }
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return fail("cannot open");
    }
    // Large blocks: the render produces far faster than real time.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    // The direct route never seeks back, so its sizes stay marked unknown; the temporary file
    // starts with zero sizes that Finish overwrites.
    const std::string h = tempPath_.empty() ? header(sampleRate, kUnknown, kUnknown, kUnknown)
                                            : header(sampleRate, 0, 0, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        return fail("cannot write");
    }
    static_assert(kHeaderSize == 94);
    return true;
}

bool FloatWavWriter::Write(const float* stereo, std::size_t frames) {
    if (file_ == nullptr) {
        return false;
    }
    // Each frame is 8 bytes, two floats copied as they lie in memory; after a short write the file
    // is dropped and later calls return false because file_ is null.
    if (std::fwrite(stereo, kBytesPerFrame, frames, file_) != frames) {
        return fail("cannot write");
    }
    frames_ += frames;
    return true;
}

bool FloatWavWriter::Finish() {
    if (file_ == nullptr) {
        return false;
    }
    // Flushing first reports a failed buffered write before the header is touched.
    if (std::fflush(file_) != 0) {
        return fail("cannot write");
    }
    if (!tempPath_.empty()) {
        const std::uint64_t dataBytes = frames_ * kBytesPerFrame;
        // The RIFF size counts everything after its own first 8 bytes: one second at 44100 Hz is
        // 352800 data bytes and a RIFF size of 352886.
        const std::uint64_t riffBytes = kHeaderSize - 8 + dataBytes;
        // Beyond this limit the 32-bit fields cannot hold the sizes, so the file becomes RF64
        // instead.
        if (riffBytes <= kUnknown) {
            std::string h =
                header(0, static_cast<std::uint32_t>(riffBytes),
                       static_cast<std::uint32_t>(frames_), static_cast<std::uint32_t>(dataBytes));
            // Only the sizes change; the format fields were written at the start.
            const std::string_view sizes[] = {std::string_view(h).substr(kRiffSizeAt, 4),
                                              std::string_view(h).substr(kFactAt + 8, 4),
                                              std::string_view(h).substr(kDataAt + 4, 4)};
            const std::size_t offsets[] = {kRiffSizeAt, kFactAt + 8, kDataAt + 4};
            for (int i = 0; i < 3; ++i) {
                if (std::fseek(file_, static_cast<long>(offsets[i]), SEEK_SET) != 0 ||
                    std::fwrite(sizes[i].data(), 1, 4, file_) != 4) {
                    return fail("cannot write");
                }
            }
        } else {
            // RF64: the 32-bit sizes say "see ds64", which takes the JUNK chunk's place.
            std::string head = "RF64";
            put32(head, kUnknown);
            std::string ds64 = "WAVEds64";
            put32(ds64, kJunkBody);
            put64(ds64, riffBytes);
            put64(ds64, dataBytes);
            put64(ds64, frames_);
            put32(ds64, 0);
            std::string unknown;
            put32(unknown, kUnknown);
            if (std::fseek(file_, 0, SEEK_SET) != 0 ||
                std::fwrite(head.data(), 1, head.size(), file_) != head.size() ||
                std::fwrite(ds64.data(), 1, ds64.size(), file_) != ds64.size() ||
                std::fseek(file_, static_cast<long>(kFactAt + 8), SEEK_SET) != 0 ||
                std::fwrite(unknown.data(), 1, 4, file_) != 4 ||
                std::fseek(file_, static_cast<long>(kDataAt + 4), SEEK_SET) != 0 ||
                std::fwrite(unknown.data(), 1, 4, file_) != 4) {
                return fail("cannot write");
            }
        }
        // Syncing before the rename puts the finished data on disk by the time the target name
        // points to it.
        if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
            return fail("cannot write");
        }
    }
    const int closed = std::fclose(file_);
    // Cleared before the check, so fail's Abandon does not close the stream a second time.
    file_ = nullptr;
    if (closed != 0) {
        return fail("cannot write");
    }
    if (!tempPath_.empty()) {
        if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
            return fail("cannot put in place");
        }
        // Cleared after the rename, so the destructor's Abandon does not delete the file now
        // standing at the target path.
        tempPath_.clear();
    }
    return true;
}

void FloatWavWriter::Abandon() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace noctiva::cli
