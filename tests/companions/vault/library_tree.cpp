/*
 * Builds the small test library on disk: tones in several codecs, with tags written into the files
 * or by encoder options. The tree also holds damaged files and a text file. `tagMp3` writes an
 * ID3v1 record onto a file that already exists, so each tone is made first and tagged after. Tones
 * are 1.5, 2.5, 3.0, 2.0 and 0.5 seconds long, and the scanner tests check those durations.
 */
#include "library_tree.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "media/id3v1.hpp"
#include "media/tag_record.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::test {

// Widths follow ID3v1: 30 bytes for title, artist, album and comment, 4 for the year. A failed
// write fails the calling test but does not stop it.
void tagMp3(const std::string& path, const std::string& title, const std::string& artist,
            const std::string& album, const std::string& year, const std::string& comment,
            int genre) {
    media::TagRecord r;
    r.setMarker("TAG");
    media::TagRecord::setField(r.title, 30, title);
    media::TagRecord::setField(r.artist, 30, artist);
    media::TagRecord::setField(r.album, 30, album);
    media::TagRecord::setField(r.year, 4, year);
    media::TagRecord::setField(r.comment, 30, comment);
    RecordingMessages messages;
    EXPECT_TRUE(media::WriteListTag(path, r, static_cast<std::uint8_t>(genre), messages)) << path;
}

LibraryTree makeLibraryTree(const std::string& root) {
    namespace fs = std::filesystem;
    LibraryTree t;
    t.root = root;
    // Nested folders are made first, because makeTone writes into them.
    for (const char* sub : {"en", "ru/Кино", "wav", "bad"}) {
        fs::create_directories(root + "/" + sub);
    }
    const std::vector<std::string> mp3 = {"-c:a", "libmp3lame", "-b:a", "64k"};
    ToneSpec tone;
    tone.seconds = 1.5;
    tone.codec = mp3;
    t.queenMp3 = makeTone(root + "/en/Queen - Bohemian.MP3", tone);
    tagMp3(t.queenMp3, "Bohemian Rhapsody", "Queen", "A Night at the Opera", "1975", "classic", 17);
    tone.seconds = 2.5;
    // The genre index 17 used for both MP3s reads back as "Rock" in the scanner test.
    t.kinoMp3 = makeTone(root + "/ru/Кино/Группа крови.mp3", tone);
    tagMp3(t.kinoMp3, "Группа крови", "КИНО", "Группа крови", "1988", "Music", 17);

    tone.seconds = 3.0;
    // Ogg and WMA tags come from encoder metadata options rather than ID3v1; the WMA gets no date
    // or comment, so those read back empty.
    tone.codec = {"-c:a",      "libvorbis",
                  "-q:a",      "0",
                  "-metadata", "title=Беспечный ангел",
                  "-metadata", "artist=Ария",
                  "-metadata", "album=Химера",
                  "-metadata", "date=2001",
                  "-metadata", "genre=Металл",
                  "-metadata", "comment=Ёлочный"};
    t.ariaOgg = makeTone(root + "/ru/aria.ogg", tone);
    tone.seconds = 2.0;
    tone.codec = {"-c:a",          "wmav2",     "-b:a",        "64k",       "-metadata",
                  "title=Кукушка", "-metadata", "artist=Кино", "-metadata", "album=Чёрный альбом",
                  "-metadata",     "genre=Рок"};
    t.kinoWma = makeTone(root + "/ru/Кино/Кукушка.wma", tone);
    tone.seconds = 0.5;
    tone.codec = {};
    t.jingleWav = makeTone(root + "/wav/Station ID.wav", tone);
    // The WAV gets an ID3v1 tag appended, 128 bytes at its end. One scanner test strips it again
    // by cutting those bytes. Genre 0 reads back as "Blues".
    tagMp3(t.jingleWav, "Station ID", "", "", "", "jingle", 0);

    // Damaged files: noise named as MP3, an empty Ogg, a WMA cut after its first bytes.
    std::string noise;
    // 5000 bytes of repeating pattern with no valid header, given an .mp3 name.
    for (int i = 0; i < 5000; ++i) {
        noise.push_back(static_cast<char>((i * 7919) % 251));
    }
    t.noiseMp3 = root + "/bad/noise.mp3";
    writeFile(t.noiseMp3, noise);
    t.emptyOgg = root + "/bad/empty.ogg";
    writeFile(t.emptyOgg, "");
    t.cutWma = root + "/bad/cut.wma";
    {
        // The cut WMA is the first 300 bytes of the Кукушка file, so that file must exist before
        // this block.
        std::ifstream in(t.kinoWma, std::ios::binary);
        std::string head(300, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        writeFile(t.cutWma, head);
    }
    // Not a music kind, so scans never count it as found.
    writeFile(root + "/en/notes.txt", "not music");
    return t;
}

}  // namespace noctiva::test
