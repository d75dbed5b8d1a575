#include "media/edited_tag.hpp"

#include "base/text_paths.hpp"
#include "media/genre_names.hpp"
#include "media/id3v1.hpp"
#include "media/ogg_vorbis.hpp"
#include "media/tag_library.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

std::optional<TagFileKind> tagFileKindOf(std::string_view path) {
    const std::string ext = base::asciiLower(base::extensionOf(path));
    if (ext == ".mp3") {
        return TagFileKind::Mp3;
    }
    if (ext == ".wav") {
        return TagFileKind::Wav;
    }
    if (ext == ".ogg") {
        return TagFileKind::Ogg;
    }
    if (ext == ".wma") {
        return TagFileKind::Wma;
    }
    if (ext == ".flac" || ext == ".opus" || ext == ".m4a" || ext == ".oga") {
        return TagFileKind::Tagged;
    }
    return std::nullopt;
}

void EditedTag::fillBlanks() {
    for (std::string* text : {&artist, &album, &title, &comment, &year}) {
        if (text->empty()) {
            text->assign(1, ' ');
        }
    }
}

std::uint8_t EditedTag::genreByte() const {
    if (genreItem == 0) {
        return kGenreNone;
    }
    if (genreItem > 0 && genreItem <= kGenreCount) {
        return static_cast<std::uint8_t>(genreItem - 1);
    }
    return kGenreKeep;
}

TagRecord EditedTag::record() const {
    TagRecord r;
    r.setMarker(tagOn ? "TAG" : "000");
    r.setGenreName(genreText);
    TagRecord::setField(r.artist, TagRecord::kTextWidth, artist);
    TagRecord::setField(r.album, TagRecord::kTextWidth, album);
    TagRecord::setField(r.title, TagRecord::kTextWidth, title);
    TagRecord::setField(r.comment, TagRecord::kTextWidth, comment);
    TagRecord::setField(r.year, TagRecord::kYearWidth, year);
    return r;
}

TagTexts EditedTag::texts() const {
    TagTexts texts;
    texts.title = trimControls(title);
    texts.artist = trimControls(artist);
    texts.album = trimControls(album);
    texts.year = trimControls(year);
    texts.comment = trimControls(comment);
    texts.genre = genreItem == 0 ? std::string() : std::string(trimControls(genreText));
    return texts;
}

namespace {

// Keeps the file's other tag (ID3v2, or the format's own) in step with what was typed; a failed
// write is shown, so a save that did not happen does not look like one that did.
TagSaveResult updateOtherTag(const std::string& path, const EditedTag& edited,
                             base::UserMessages& messages) {
    if (updateRichTag(path, edited.texts())) {
        return TagSaveResult::Written;
    }
    messages.showMessage("Тэги не записаны\r\nФайл: " + path, kTagEditorCaption,
                         base::MessageIcon::Error);
    return TagSaveResult::Failed;
}

}  // namespace

TagSaveResult SaveEditedTag(const std::string& path, TagFileKind kind, const EditedTag& edited,
                            base::UserMessages& messages) {
    const TagRecord record = edited.record();
    switch (kind) {
        case TagFileKind::Mp3:
        case TagFileKind::Wav:
            if (!WriteListTag(path, record, edited.genreByte(), messages)) {
                return TagSaveResult::Failed;
            }
            // The tag switch is the ID3v1 block's: switched off, it removes that block and
            // leaves the ID3v2 tag as it is.
            return edited.tagOn ? updateOtherTag(path, edited, messages) : TagSaveResult::Written;
        case TagFileKind::Tagged:
            return updateOtherTag(path, edited, messages);
        case TagFileKind::Ogg: {
            TOggVorbis ogg;
            // Album, date and track number are kept as the file holds them.
            ogg.read(path);
            ogg.setTitle(record.titleText());
            ogg.setArtist(record.artistText());
            ogg.setGenre(record.genreText());
            ogg.setComment(record.commentText());
            if (ogg.writeComments(path)) {
                return TagSaveResult::Written;
            }
            // A save that did not happen must not look like one that did.
            messages.showMessage("Тэги не записаны: " + ogg.writeError() + "\r\nФайл: " + path,
                                 kTagEditorCaption, base::MessageIcon::Error);
            return TagSaveResult::Failed;
        }
        case TagFileKind::Wma:
        case TagFileKind::None:
            break;
    }
    return TagSaveResult::Skipped;
}

}  // namespace noctiva::media
