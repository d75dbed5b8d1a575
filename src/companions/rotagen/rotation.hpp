#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace noctiva::companions::rotagen {

// Which tracks a slot may take. Each list holds alternatives (any one matches); an empty list
// does not narrow the choice. Texts are kept folded into words, ready for matching.
struct TrackFilter {
    std::vector<std::vector<std::string>> genres;   // every word starts a word of the genre
    std::vector<std::vector<std::string>> artists;  // every word starts a word of the artist
    std::vector<std::vector<std::string>> titles;   // every word starts a word of the title
    std::vector<std::string> comments;              // folded; found anywhere in the comment
    int yearFrom = 0;                               // 0: no lower bound
    int yearTo = 0;                                 // 0: no upper bound
};

enum class SlotKind { Music, Advert, Jingle, File };

// One place of the hour clock.
struct ClockSlot {
    SlotKind kind = SlotKind::Music;
    TrackFilter filter;
    std::string path;  // the fixed file of a File slot
    std::string text;  // the slot as written, for the log
    int line = 0;      // where it stands in the rules file
};

// The rules of one rotation.
struct Rotation {
    std::string name;
    std::int64_t hourMs = 3'600'000;  // target length of every hour
    int artistTracks = 0;             // no artist twice within this many music tracks
    int artistMinutes = 0;            // ... nor within this many minutes
    int titleHours = 0;               // no track twice within this many hours
    int jingleEvery = 0;              // a jingle after every this many music tracks; 0: none
    std::string advertId;             // comment identifier of adverts (folded)
    std::string jingleId;             // comment identifier of jingles (folded)
    std::vector<ClockSlot> clock;
};

// A rules file that cannot be read: the message names the line and what is wrong with it.
class RulesError : public std::runtime_error {
  public:
    RulesError(int line, const std::string& what);
    int line() const { return line_; }

  private:
    int line_;
};

// Reads a rules file's text. Unknown keys, bad numbers, repeated settings and an empty clock
// are refused with a RulesError; nothing is guessed.
Rotation parseRotation(std::string_view text);

// The rotation written into a new data folder so the operator has one to start from.
std::string_view sampleRotationText();

// Rules files live in this subfolder of the data folder, one per rotation, with this extension.
inline constexpr const char* kRotationsFolder = "Rotations";
inline constexpr const char* kRotationExtension = ".rot";

// Creates <dataFolder>/Rotations/ and, when it holds no rotation yet, the sample rotation in it.
// False when the folder or the file cannot be made.
bool ensureSampleRotation(const std::string& dataFolder);

}  // namespace noctiva::companions::rotagen
