#include "media/id3v1.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "media/genre_names.hpp"

namespace noctiva::media {

namespace {

using Block = std::array<std::uint8_t, kId3v1Size>;

bool startsWithTag(const std::uint8_t* p) {
    return p[0] == 'T' && p[1] == 'A' && p[2] == 'G';
}

// An open descriptor closed on every path.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close can be reported.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Runs pread or pwrite until the whole range is done (a short transfer is resumed, an
// interrupted one retried); false on an error or an unexpected end.
template <typename Buffer, typename Transfer>
bool transferFully(int fd, Buffer data, std::size_t size, off_t offset, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readFully(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    return transferFully(fd, data, size, offset, ::pread);
}

bool writeFully(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    return transferFully(fd, data, size, offset, ::pwrite);
}

// The record's field at `offset` replaces the block's unless it starts with a zero byte.
void mergeField(Block& block, const TagRecord& record, std::size_t offset, std::size_t width) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    if (bytes[offset] != 0) {
        std::memcpy(block.data() + offset, bytes + offset, width);
    }
}

bool fail(base::UserMessages& messages, const std::string& path, const char* step) {
    const int code = errno != 0 ? errno : EIO;
    base::reportError(messages, code, path, std::string("WriteListTag: ") + step);
    return false;
}

}  // namespace

std::optional<bool> hasId3v1(ByteSource& source) {
    if (source.size() < kId3v1Size) {
        return std::nullopt;
    }
    Block block{};
    if (!source.readExact(source.size() - kId3v1Size, block)) {
        return std::nullopt;
    }
    return startsWithTag(block.data());
}

std::optional<bool> hasId3v1(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    return hasId3v1(file);
}

bool readListTag(ByteSource& source, TagRecord& record) {
    record.clear();
    if (source.size() < kId3v1Size) {
        return false;
    }
    Block block{};
    if (!source.readExact(source.size() - kId3v1Size, block) || !startsWithTag(block.data())) {
        return false;
    }
    std::memcpy(reinterpret_cast<char*>(&record), block.data(), kId3v1Size - 1);
    const std::uint8_t index = block[kId3v1Size - 1];
    if (index < kGenreCount) {
        record.setGenreName(GenreNames[index]);
    }
    return true;
}

bool ReadListTag(const std::string& path, TagRecord& record) {
    record.clear();
    FileSource file(path);
    if (!file.isOpen()) {
        return false;
    }
    return readListTag(file, record);
}

bool WriteListTag(const std::string& path, const TagRecord& record, std::uint8_t genre,
                  base::UserMessages& messages) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        messages.showMessage("Ошибка: файл не найден!", kTagEditorCaption,
                             base::MessageIcon::Error);
        return false;
    }
    // Read-only as the file manager shows it: no write permission for anyone (which binds even
    // the administrator's saves), or none for us.
    const auto readOnly = [&path](mode_t mode) {
        return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
    };
    if (readOnly(st.st_mode)) {
        if (!messages.askYesNo("Установлен атрибут \"только чтение\". Снять его?",
                               kTagEditorCaption)) {
            return false;
        }
        if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0 ||
            readOnly(st.st_mode | S_IWUSR)) {
            messages.showMessage("Ошибка: нет доступа к файлу!", kTagEditorCaption,
                                 base::MessageIcon::Error);
            return false;
        }
    }

    errno = 0;
    Descriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        return fail(messages, path, "open");
    }
    if (::fstat(fd.get(), &st) != 0) {
        return fail(messages, path, "stat");
    }
    const auto size = static_cast<off_t>(st.st_size);
    const off_t tagStart = size - static_cast<off_t>(kId3v1Size);
    Block stored{};
    bool fileTagged = false;
    if (size >= static_cast<off_t>(kId3v1Size)) {
        if (!readFully(fd.get(), stored.data(), stored.size(), tagStart)) {
            return fail(messages, path, "read");
        }
        fileTagged = startsWithTag(stored.data());
    }
    const bool recordTagged = record.hasTagMarker();

    if (recordTagged && fileTagged) {
        // Update: the block is merged in memory and written in place with one call; the audio
        // before it is never touched and nothing of the file is copied.
        Block block = stored;
        std::memcpy(block.data(), "TAG", 3);
        mergeField(block, record, 3, TagRecord::kTextWidth);
        mergeField(block, record, 33, TagRecord::kTextWidth);
        mergeField(block, record, 63, TagRecord::kTextWidth);
        mergeField(block, record, 93, TagRecord::kYearWidth);
        mergeField(block, record, 97, TagRecord::kTextWidth);
        if (genre < kGenreCount || genre == kGenreNone) {
            block[kId3v1Size - 1] = genre;
        }
        if (!writeFully(fd.get(), block.data(), block.size(), tagStart)) {
            return fail(messages, path, "write");
        }
    } else if (recordTagged) {
        // Add. A genre value that names no genre (the editor's "keep" value included: there is
        // nothing stored to keep) is stored as "no genre".
        Block block{};
        std::memcpy(block.data(), reinterpret_cast<const char*>(&record), kId3v1Size - 1);
        block[kId3v1Size - 1] = genre < kGenreCount ? genre : static_cast<std::uint8_t>(kGenreNone);
        if (!writeFully(fd.get(), block.data(), block.size(), size)) {
            const int code = errno;
            // Never leave a partial block behind the audio.
            if (::ftruncate(fd.get(), size) != 0) {
                // The write's error is the one reported.
            }
            errno = code;
            return fail(messages, path, "write");
        }
    } else if (fileTagged) {
        if (::ftruncate(fd.get(), tagStart) != 0) {
            return fail(messages, path, "truncate");
        }
    } else {
        return true;
    }
    if (::fsync(fd.get()) != 0) {
        return fail(messages, path, "flush");
    }
    if (!fd.close()) {
        return fail(messages, path, "close");
    }
    return true;
}

}  // namespace noctiva::media
