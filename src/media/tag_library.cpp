#include "media/tag_library.hpp"

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacproperties.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4properties.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "base/text_paths.hpp"

namespace noctiva::media {

namespace {

std::string utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

// ID3v2's own isEmpty counts any frame, an encoder's name included; only the fields matter here.
bool namesNothing(const TagLib::Tag& tag) {
    return tag.title().isEmpty() && tag.artist().isEmpty() && tag.album().isEmpty() &&
           tag.comment().isEmpty() && tag.genre().isEmpty() && tag.year() == 0 && tag.track() == 0;
}

TagTexts textsOf(const TagLib::Tag& tag) {
    TagTexts texts;
    texts.title = utf8(tag.title());
    texts.artist = utf8(tag.artist());
    texts.album = utf8(tag.album());
    texts.year = tag.year() == 0 ? std::string() : std::to_string(tag.year());
    texts.comment = utf8(tag.comment());
    texts.genre = utf8(tag.genre());
    return texts;
}

// ID3v2 is the other tag only of the two kinds that carry ID3v1 too; the rest have their own.
bool isId3Kind(const std::string& path) {
    const std::string ext = base::asciiLower(base::extensionOf(path));
    return ext == ".mp3" || ext == ".wav";
}

// The ID3v2 tag of an MP3 or WAV file when it has one (never created here).
TagLib::ID3v2::Tag* id3v2Of(TagLib::File* file) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    }
    return nullptr;
}

// TagLib chooses the file's class by extension, and by content for an extension it does not
// know. ".line.in" and ".cda" are no files to read.
// Only a regular file is opened: a named pipe would block the caller until something writes to
// it, and a device or folder holds no tag.
TagLib::FileRef open(const std::string& path, bool withProperties) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return TagLib::FileRef();
    }
    return TagLib::FileRef(path.c_str(), withProperties, TagLib::AudioProperties::Accurate);
}

std::optional<TagTexts> tagOf(const TagLib::FileRef& ref, const std::string& path) {
    if (ref.isNull() || ref.file() == nullptr || !ref.file()->isValid()) {
        return std::nullopt;
    }
    if (isId3Kind(path)) {
        const TagLib::ID3v2::Tag* tag = id3v2Of(ref.file());
        if (tag == nullptr || namesNothing(*tag)) {
            return std::nullopt;
        }
        return textsOf(*tag);
    }
    const TagLib::Tag* tag = ref.tag();
    if (tag == nullptr || namesNothing(*tag)) {
        return std::nullopt;
    }
    return textsOf(*tag);
}

std::optional<StreamFacts> factsOf(const TagLib::FileRef& ref) {
    if (ref.isNull() || ref.audioProperties() == nullptr) {
        return std::nullopt;
    }
    const TagLib::AudioProperties& props = *ref.audioProperties();
    StreamFacts facts;
    facts.channels = static_cast<unsigned>(std::max(props.channels(), 0));
    facts.sampleRate = static_cast<unsigned>(std::max(props.sampleRate(), 0));
    facts.kbit = static_cast<unsigned>(std::max(props.bitrate(), 0));
    TagLib::File* file = ref.file();
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        facts.codec = "FLAC";
        facts.bitsPerSample = static_cast<unsigned>(flac->audioProperties()->bitsPerSample());
    } else if (auto* oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File*>(file)) {
        facts.codec = "FLAC";
        facts.bitsPerSample = static_cast<unsigned>(oggFlac->audioProperties()->bitsPerSample());
    } else if (dynamic_cast<TagLib::Ogg::Opus::File*>(file) != nullptr) {
        facts.codec = "Opus";
    } else if (dynamic_cast<TagLib::Ogg::Vorbis::File*>(file) != nullptr) {
        facts.codec = "Vorbis";
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        const auto* mp4Props = mp4->audioProperties();
        if (mp4Props != nullptr && mp4Props->codec() == TagLib::MP4::Properties::ALAC) {
            facts.codec = "ALAC";
            facts.bitsPerSample = static_cast<unsigned>(mp4Props->bitsPerSample());
        } else {
            facts.codec = "AAC";
        }
    }
    return facts;
}

}  // namespace

std::optional<TagTexts> readRichTag(const std::string& path) {
    return tagOf(open(path, false), path);
}

RichFile readRichFile(const std::string& path) {
    const TagLib::FileRef ref = open(path, true);
    return {tagOf(ref, path), factsOf(ref)};
}

bool updateRichTag(const std::string& path, const TagTexts& texts) {
    TagLib::FileRef ref = open(path, false);
    if (ref.isNull() || ref.file() == nullptr || !ref.file()->isValid()) {
        return true;
    }
    TagLib::Tag* tag = nullptr;
    TagLib::ID3v2::Tag* id3 = nullptr;
    if (isId3Kind(path)) {
        id3 = id3v2Of(ref.file());
        tag = id3;
    } else {
        tag = ref.tag();
    }
    // Only a tag that already names something is kept in step. MP4 atoms and Vorbis comments
    // always exist in TagLib's view, and an encoder leaves an ID3v2 tag holding only its own
    // name: such tags cannot disagree with the ID3v1 block, and rewriting them would change
    // the file's size for nothing.
    if (tag != nullptr && namesNothing(*tag)) {
        tag = nullptr;
        id3 = nullptr;
    }
    if (tag == nullptr) {
        return true;
    }
    const auto text = [](const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); };
    tag->setTitle(text(texts.title));
    tag->setArtist(text(texts.artist));
    tag->setAlbum(text(texts.album));
    tag->setComment(text(texts.comment));
    tag->setGenre(text(texts.genre));
    unsigned year = 0;
    const std::string& y = texts.year;
    std::from_chars(y.data(), y.data() + y.size(), year);
    tag->setYear(year);
    // Only the ID3v2 tag of an MP3 or WAV file, in the version it had: the ID3v1 block is written
    // by our own writer, and nothing else is stripped.
    const auto version = id3 != nullptr && id3->header()->majorVersion() == 3 ? TagLib::ID3v2::v3
                                                                              : TagLib::ID3v2::v4;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        return mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                          TagLib::File::DoNotDuplicate);
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file())) {
        return wav->save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, version);
    }
    return ref.save();
}

}  // namespace noctiva::media
