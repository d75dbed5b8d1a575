// noctiva-cli tag: the tag editor's Save for many files at once, without a window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/text_paths.hpp"
#include "base/user_messages.hpp"
#include "cli/command.hpp"
#include "cli/console_messages.hpp"
#include "media/genre_names.hpp"
#include "media/id3v1.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/tag_record.hpp"

namespace noctiva::cli {

namespace {

// Each optional text is set only when its option was given, so fields left unset keep what the
// file holds.
struct TagChanges {
    std::optional<std::string> title, artist, album, year, comment;
    // Not given: keep; "" with genreNone: no genre; else a name from the genre list.
    bool genreGiven = false;
    // Stays kGenreKeep unless --genre was given. It becomes kGenreNone for "none", or else an
    // index into GenreNames.
    int genreIndex = media::kGenreKeep;
    bool remove = false;
    // True when at least one option was given; runTag refuses a run where nothing is set.
    bool any() const { return title || artist || album || year || comment || genreGiven || remove; }
};

// Stores a given field as the editor does: an empty text becomes a single space, since a
// zero-led field would keep what the file holds.
void setRecordField(char* field, std::size_t width, const std::optional<std::string>& value,
                    const char* name, const std::string& path) {
    // An option not given leaves the record field as it is.
    if (!value) {
        return;
    }
    // setField returns false when the text was longer than the field. The cut text is still
    // written, and only a warning is printed.
    if (!media::TagRecord::setField(field, width, value->empty() ? " " : *value)) {
        std::fprintf(stderr, "noctiva-cli tag: %s: %s cut to %zu bytes\n", path.c_str(), name,
                     width);
    }
}

// Builds a record holding only the given fields. The marker is "000" for --remove and "TAG"
// otherwise, and WriteListTag does the file work, reporting through messages prefixed with the
// path.
bool writeId3v1(const std::string& path, const TagChanges& changes) {
    media::TagRecord record;
    record.setMarker(changes.remove ? "000" : "TAG");
    setRecordField(record.title, media::TagRecord::kTextWidth, changes.title, "title", path);
    setRecordField(record.artist, media::TagRecord::kTextWidth, changes.artist, "artist", path);
    setRecordField(record.album, media::TagRecord::kTextWidth, changes.album, "album", path);
    setRecordField(record.year, media::TagRecord::kYearWidth, changes.year, "year", path);
    setRecordField(record.comment, media::TagRecord::kTextWidth, changes.comment, "comment", path);
    ConsoleMessages messages("noctiva-cli tag: " + path + ": ");
    // The genre index is narrowed to one byte here, kGenreKeep and kGenreNone included.
    return media::WriteListTag(path, record, static_cast<std::uint8_t>(changes.genreIndex),
                               messages);
}

// A file counts as read-only when no write bit is set or access(W_OK) fails. A file that cannot be
// stat'ed counts as writable, so the later read reports the real error.
bool isReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 &&
           ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0);
}

bool writeOgg(const std::string& path, const TagChanges& changes) {
    // --remove only applies to ID3v1, so an Ogg file fails here before anything is read.
    if (changes.remove) {
        std::fprintf(stderr,
                     "noctiva-cli tag: %s: --remove removes ID3v1 tags; Ogg Vorbis comments are "
                     "not removed\n",
                     path.c_str());
        return false;
    }
    ConsoleMessages messages("noctiva-cli tag: " + path + ": ");
    // A read-only file fails unless the operator answers yes to the prompt.
    if (isReadOnly(path) && !messages.askYesNo("Установлен атрибут \"только чтение\". Снять его?",
                                               media::kTagEditorCaption)) {
        return false;
    }
    media::TOggVorbis ogg;
    // openFailed tells a file that could not be opened apart from one that is not Ogg Vorbis.
    if (!ogg.read(path)) {
        std::fprintf(stderr, "noctiva-cli tag: %s: %s\n", path.c_str(),
                     ogg.openFailed() ? "cannot open the file" : "not an Ogg Vorbis file");
        return false;
    }
    if (changes.title) {
        ogg.setTitle(*changes.title);
    }
    if (changes.artist) {
        ogg.setArtist(*changes.artist);
    }
    if (changes.album) {
        ogg.setAlbum(*changes.album);
    }
    if (changes.year) {
        ogg.setDate(*changes.year);
    }
    if (changes.comment) {
        ogg.setComment(*changes.comment);
    }
    if (changes.genreGiven) {
        // genreIndex is never kGenreKeep once genreGiven is set, because runTag sets both
        // together. The genre is then either an empty string for none, or the list name.
        ogg.setGenre(
            changes.genreIndex == media::kGenreNone
                ? std::string()
                : std::string(media::GenreNames[static_cast<std::size_t>(changes.genreIndex)]));
    }
    if (!ogg.writeComments(path)) {
        std::fprintf(stderr, "noctiva-cli tag: %s: not written: %s\n", path.c_str(),
                     ogg.writeError().c_str());
        return false;
    }
    return true;
}

bool tagFile(const std::string& path, const TagChanges& changes) {
    // The extension is lowercased, so "SONG.MP3" also takes the ID3v1 path.
    const std::string ext = base::asciiLower(base::extensionOf(path));
    // WAV files get the same ID3v1 record as MP3.
    if (ext == ".mp3" || ext == ".wav") {
        return writeId3v1(path, changes);
    }
    if (ext == ".ogg") {
        return writeOgg(path, changes);
    }
    if (ext == ".wma") {
        std::fprintf(stderr, "noctiva-cli tag: %s: WMA tags cannot be written\n", path.c_str());
        return false;
    }
    std::fprintf(stderr, "noctiva-cli tag: %s: not an MP3, WAV or Ogg Vorbis file\n", path.c_str());
    return false;
}

int usageError(const char* why) {
    std::fprintf(stderr,
                 "noctiva-cli tag: %s\nusage: noctiva-cli tag [--title T] [--artist A] [--album A] "
                 "[--year Y] [--comment C] [--genre NAME|none] [--remove] FILE...\n",
                 why);
    return 2;
}

}  // namespace

int runTag(const CommandArgs& args) {
    TagChanges changes;
    std::vector<std::string> files;
    bool options = true;
    // Options and files may be mixed in any order. After "--", every argument is a file.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* field = nullptr;
        if (options && a == "--") {
            options = false;
            continue;
        }
        // An argument shorter than two characters, such as "-", is taken as a file name.
        if (!options || a.size() < 2 || a[0] != '-') {
            files.push_back(a);
            continue;
        }
        if (a == "--remove") {
            changes.remove = true;
            continue;
        }
        if (a == "--title") {
            field = &changes.title;
        } else if (a == "--artist") {
            field = &changes.artist;
        } else if (a == "--album") {
            field = &changes.album;
        } else if (a == "--year") {
            field = &changes.year;
        } else if (a == "--comment") {
            field = &changes.comment;
        } else if (a != "--genre") {
            return usageError(("unknown option '" + a + "'").c_str());
        }
        if (i + 1 == args.size()) {
            return usageError((a + " needs a value").c_str());
        }
        // The next argument is taken verbatim. For example, "--title --remove" sets the title to
        // "--remove".
        const std::string& value = args[++i];
        if (field != nullptr) {
            *field = value;
            continue;
        }
        changes.genreGiven = true;
        if (base::equalsIgnoreCase(value, "none")) {
            changes.genreIndex = media::kGenreNone;
        } else if (const auto index = media::genreIndexOf(value)) {
            changes.genreIndex = *index;
        } else {
            return usageError(("unknown genre '" + value + "'").c_str());
        }
    }
    // The checks run only after the whole command line is parsed, so a later bad option still wins
    // over these errors.
    if (files.empty()) {
        return usageError("no files given");
    }
    if (!changes.any()) {
        return usageError("nothing to change");
    }
    if (changes.remove && (changes.title || changes.artist || changes.album || changes.year ||
                           changes.comment || changes.genreGiven)) {
        return usageError("--remove takes no field values");
    }
    // Every file is tried even after a failure, and the exit code is 1 if any file failed.
    int failed = 0;
    for (const auto& f : files) {
        if (tagFile(f, changes)) {
            std::printf("%s: %s\n", f.c_str(), changes.remove ? "tag removed" : "written");
        } else {
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace noctiva::cli
