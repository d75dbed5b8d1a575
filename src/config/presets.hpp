#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/effect_records.hpp"
#include "base/user_messages.hpp"
#include "config/mix_table.hpp"

namespace noctiva::config {

enum class PresetKind { Equalizer, Crossfade, Reverb, Flanger, Echo, Gargle };

// Where and how presets of a kind are stored.
struct PresetKindInfo {
    const char* folder;     // under the data folder, as created there ("Presets/Equalizer")
    const char* extension;  // with its dot
    const char* section;
    std::size_t size;  // bytes of the stored record
};
const PresetKindInfo& presetKindInfo(PresetKind kind);

// The named presets of each kind: one small INI file per preset, named after the preset, holding
// the record's bytes as hex in the key "Settings" of the kind's section. Folder names are matched
// without regard to letter case, so old data with "Presets/echo" and new with "Presets/Echo"
// meet in one folder.
class PresetStore {
  public:
    PresetStore(std::string dataFolder, base::UserMessages& messages);

    // The kind's folder as it exists on disk (any letter case), with a trailing "/"; the usual
    // spelling when none exists yet.
    std::string folderOf(PresetKind kind) const;
    // The file of preset `name`; empty when the name cannot be a file name (it holds a "/"), so
    // that no preset name reaches outside its folder.
    std::string fileOf(PresetKind kind, std::string_view name) const;

    // Preset names (file names without the extension), sorted without regard to letter case.
    std::vector<std::string> list(PresetKind kind) const;

    // The "Settings" bytes of an existing preset (empty when the key is missing); none when no
    // such file exists, which the caller takes as "do nothing".
    std::optional<std::vector<std::uint8_t>> select(PresetKind kind, std::string_view name) const;

    // A preset's record, checked: the value must be exactly the kind's record in hex digits.
    // A damaged file (no value, a short or long one, a character that is not a hex digit) is
    // reported, not half-applied, so the settings on air stay as they were.
    struct Read {
        bool found = false;               // false: no such preset, do nothing
        std::vector<std::uint8_t> bytes;  // the whole record when `problem` is empty
        std::string problem;              // what is wrong with the file, for the operator
    };
    Read read(PresetKind kind, std::string_view name) const;

    // Why `name` cannot name a preset file (a "/" or NUL, or longer than a file name may be);
    // none when it can.
    static std::optional<std::string> nameProblem(std::string_view name);

    // Writes the record's bytes as the preset's value, creating the file or replacing the key
    // (other lines of an existing file stay). A failure shows unableToWriteMessage and returns
    // false; the old file stays as it was.
    bool save(PresetKind kind, std::string_view name, std::span<const std::uint8_t> bytes);

    // Removes the preset's file; a missing file changes nothing.
    void remove(PresetKind kind, std::string_view name);

  private:
    std::string dataFolder_;
    base::UserMessages& messages_;
};

// The 48 bytes of a crossfade preset: entry 0 (CD track or line input) as zeros, then music,
// advert and jingle.
std::vector<std::uint8_t> crossfadePresetBytes(const CrossfadeSettings& settings);
// Applies a crossfade preset's bytes 12 to 47 to the music, advert and jingle entries; bytes
// missing from a short value leave the rest as it was. Points outside 0..10 s are clamped.
void applyCrossfadePreset(std::span<const std::uint8_t> bytes, CrossfadeSettings& settings);
// The first 40 bytes as the ten gains, each clamped to -10..10 dB; a short value fills the
// leading gains only.
void applyEqualizerPreset(std::span<const std::uint8_t> bytes, EqGains& gains);
// The first 16, 28, 20 or 8 bytes over the record; a short value fills only the bytes present.
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::ReverbRecord& record);
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::FlangerRecord& record);
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::EchoRecord& record);
void applyEffectPreset(std::span<const std::uint8_t> bytes, audio::GargleRecord& record);

}  // namespace noctiva::config
