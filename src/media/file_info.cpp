/*
 * Gathers the tag text and a technical description for an audio file, choosing a reader by its
 * lowered extension. Each branch fills the shared TagRecord with setField, cut to ID3v1 widths,
 * and sets the description from that reader's stream facts. displayNameOf then turns the result
 * into a list name, and DisplayName runs both and drops the description.
 */
#include "media/file_info.hpp"

#include "base/text_paths.hpp"
#include "media/adts_header.hpp"
#include "media/channel_names.hpp"
#include "media/id3v1.hpp"
#include "media/mpeg_audio.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/tag_library.hpp"
#include "media/titles.hpp"
#include "media/wav_file.hpp"
#include "media/wma_file.hpp"

namespace noctiva::media {

namespace {

// Example: ("Mono", 64, 22050) gives "Mono   64kbit   22050Hz".
std::string kbitDescription(const char* channels, unsigned kbit, unsigned hz) {
    return std::string(channels) + "   " + std::to_string(kbit) + "kbit   " + std::to_string(hz) +
           "Hz";
}

// Fills the record from a tag read through TagLib; true when it names the track.
bool takeRichTag(const std::optional<TagTexts>& texts, TagRecord& record) {
    if (!texts) {
        return false;
    }
    // The texts are cut to the record's field widths, so longer tag texts are clipped here.
    TagRecord::setField(record.title, TagRecord::kTextWidth, texts->title);
    TagRecord::setField(record.artist, TagRecord::kTextWidth, texts->artist);
    TagRecord::setField(record.album, TagRecord::kTextWidth, texts->album);
    TagRecord::setField(record.year, TagRecord::kYearWidth, texts->year);
    TagRecord::setField(record.comment, TagRecord::kTextWidth, texts->comment);
    record.setGenreName(texts->genre);
    // The record is filled even when hasName is false; the result only tells callers whether to
    // name the track by the tag.
    return texts->hasName();
}

// "Stereo   FLAC 16 bit   44100Hz" for a lossless stream, "Stereo   128kbit   48000Hz" else.
std::string factsDescription(const StreamFacts& facts) {
    // A nonzero bit depth picks the lossless form, with the codec name in place of a bitrate.
    if (facts.bitsPerSample > 0) {
        return std::string(channelName(facts.channels)) + "   " + facts.codec + " " +
               std::to_string(facts.bitsPerSample) + " bit   " + std::to_string(facts.sampleRate) +
               "Hz";
    }
    return kbitDescription(channelName(facts.channels), facts.kbit, facts.sampleRate);
}

bool isTagLibKind(const std::string& ext) {
    return ext == ".flac" || ext == ".opus" || ext == ".m4a" || ext == ".oga";
}

}  // namespace

bool ReadFileInfo(const std::string& path, TagRecord& record, std::string& description) {
    // Cleared first, so a branch that finds nothing leaves no text from an earlier call.
    record.clear();
    // Both are lowered, so ".MP3" and "Line.In" reach the same branches.
    const std::string ext = base::asciiLower(base::extensionOf(path));
    const std::string name = base::asciiLower(base::filePart(path));

    // The pseudo-file "line.in" skips the ID3v2 read, and `||` runs that read only when no ID3v1
    // block was found.
    if (ext == ".mp3" || name == "line.in") {
        // An ID3v1 block names the track; a file without one is named by its ID3v2 tag.
        const bool found = ReadListTag(path, record) ||
                           (name != "line.in" && takeRichTag(readRichTag(path), record));
        TMPEGaudio mpeg;
        mpeg.read(path);
        // The description is set whether or not a tag was found.
        description = kbitDescription(mpeg.channelModeName(), mpeg.bitRate(), mpeg.sampleRate());
        return found;
    }
    if (ext == ".wav") {
        // The ID3v2 tag is read only when there is no ID3v1 block.
        const bool found = ReadListTag(path, record) || takeRichTag(readRichTag(path), record);
        TWAVfile wav;
        wav.read(path);
        description = std::string(wav.channelName()) + "   " + std::to_string(wav.sampleRate()) +
                      "Hz   " + std::to_string(wav.bytesPerSecond()) + " BytesPerSec";
        return found;
    }
    if (ext == ".wma") {
        TWMAfile wma;
        // Returning here leaves the caller's description untouched.
        if (!wma.read(path) || !wma.valid()) {
            return false;
        }
        // Album is not filled from WMA, so it stays blank.
        TagRecord::setField(record.title, TagRecord::kTextWidth, wma.title());
        TagRecord::setField(record.artist, TagRecord::kTextWidth, wma.artist());
        TagRecord::setField(record.year, TagRecord::kYearWidth, wma.year());
        TagRecord::setField(record.comment, TagRecord::kTextWidth, wma.comment());
        record.setGenreName(wma.genre());
        description = kbitDescription(wma.channelName(), wma.bitRate(), wma.sampleRate());
        return true;
    }
    if (ext == ".ogg") {
        TOggVorbis ogg;
        if (!ogg.read(path) || !ogg.valid()) {
            return false;
        }
        // Ogg fills neither album nor year here.
        TagRecord::setField(record.title, TagRecord::kTextWidth, ogg.title());
        TagRecord::setField(record.artist, TagRecord::kTextWidth, ogg.artist());
        TagRecord::setField(record.comment, TagRecord::kTextWidth, ogg.comment());
        record.setGenreName(ogg.genre());
        description = kbitDescription(ogg.channelName(), ogg.averageBitRate(), ogg.sampleRate());
        return true;
    }
    if (isTagLibKind(ext)) {
        const RichFile file = readRichFile(path);
        // Without stream facts from TagLib, the description is left as it was.
        if (file.facts) {
            description = factsDescription(*file.facts);
        }
        return takeRichTag(file.tag, record);
    }
    if (ext == ".aac") {
        // A bare ADTS stream carries no tag.
        if (const std::optional<AdtsFacts> adts = readAdtsFacts(path)) {
            description =
                kbitDescription(channelName(adts->channels), adts->kbit, adts->sampleRate);
        }
        // Always false, because the stream holds no tag text.
        return false;
    }
    return false;
}

std::string displayNameOf(const std::string& path, bool tagFound, const TagRecord& record) {
    if (tagFound) {
        // An empty composed name falls back to the file title, as a missing tag does.
        std::string name = ComposeTitle(record.artistText(), record.titleText());
        if (!name.empty()) {
            return name;
        }
    }
    return FileTitle(path);
}

std::string DisplayName(const std::string& path) {
    TagRecord record;
    std::string description;
    // The description is computed but only the name is used.
    const bool found = ReadFileInfo(path, record, description);
    return displayNameOf(path, found, record);
}

}  // namespace noctiva::media
