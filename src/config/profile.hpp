#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/effect_records.hpp"
#include "config/ini_file.hpp"
#include "config/mix_table.hpp"

namespace noctiva::config {

// A font as the profile keeps it. Style bits: 2 bold, 4 italic, 8 underline, 16 strike-out.
struct FontSettings {
    std::string Name;
    std::int32_t Size = 0;
    std::int32_t Color = 0;  // RGB
    std::int32_t Style = 0;
};

struct EqualizerSettings {
    EqGains Gains{};
    bool On = true;
    std::string LastPreset = "Default";
};

// One additional effect: its parameter record as the audio library takes it, its switch and the
// preset last chosen.
template <typename Record>
struct EffectSettings {
    Record Settings{};
    bool On = false;
    std::string LastPreset;
};

struct CrossfadeProfile {
    CrossfadeSettings Settings{};
    std::string LastPreset = "Default";
};

struct QuietDetectionSettings {
    bool On = false;
    std::int32_t Interval = 120;  // seconds of silence before the action
    std::int32_t Action = 1;      // 1 next track, 2 restart the playlist, 3 emergency playlist
    std::string List;             // the emergency playlist
};

struct OptionSettings {
    bool PlaylistCenter = false;
    bool Report = true;
    std::string DefVault;  // data folder + "Database/Vault.dfs" by default
    std::string ID_A = "реклама";
    std::string ID_J = "джингл";
    std::int32_t TimeShowType = 0;
    std::int32_t JinglVolume = 100;
    bool NotesReadTag = true;
    bool Break1 = false;
    bool AutoupdateTag = false;
};

struct TimeTableSettings {
    bool ScheduleState = false;
    bool StartImmediately = false;
    bool UseDate = false;
};

// Playing every track at one loudness: a gain before the equaliser brings the track's measured
// integrated loudness to Target (LUFS), as far as its true peak allows.
struct LoudnessSettings {
    bool Enabled = false;
    std::int32_t Target = -16;  // kMinLoudnessTarget..kMaxLoudnessTarget
};
inline constexpr std::int32_t kMinLoudnessTarget = -30;
inline constexpr std::int32_t kMaxLoudnessTarget = -10;

// The operator's whole working state as one profile file keeps it. The GUI fills the values
// that come from its controls (the Explorer folder, the fonts) before saving and applies them
// after loading.
struct Profile {
    std::string ExplorerPath;
    FontSettings Font;
    FontSettings NotesFont;
    EqualizerSettings Equalizer;
    EffectSettings<audio::ReverbRecord> Reverb;
    EffectSettings<audio::FlangerRecord> Flanger;
    EffectSettings<audio::EchoRecord> Echo;
    EffectSettings<audio::GargleRecord> Gargle;
    std::int32_t CompressorGain = 0;  // -60..60
    CrossfadeProfile Crossfade;
    std::array<std::string, 9> JinglePaths;  // slots 1..9
    QuietDetectionSettings QuietDetection;
    OptionSettings Options;
    TimeTableSettings TimeTable;
    // Loudness: a section of its own, so profiles saved before it load with it off.
    LoudnessSettings Loudness;
};

// The built-in defaults, for a data folder ending in "/".
Profile defaultProfile(std::string_view dataFolder);

// Puts every key of the profile into the INI file, section by section in the stored order.
void writeProfile(const Profile& profile, IniFile& ini);

// Reads every key by name. A missing key takes its default: a fixed value, or the value already
// held where the default is "as it is" (Explorer path, fonts, effect records). Font styles read
// are added to the styles held; a missing equaliser or crossfade value sets it to zero, a short
// binary value fills only the leading bytes of its record.
void readProfile(const IniFile& ini, std::string_view dataFolder, Profile& profile);

// What makes a file unfit to be loaded as a profile, one line each (empty when it is fit): none
// of the profile's sections, a number key whose value is no number, a record value that is not
// exactly its record's bytes as hex digits. Such a file is damaged (cut short, overwritten,
// edited by mistake); loading it would put zeros or defaults over the operator's settings.
std::vector<std::string> profileDamage(const IniFile& ini);

}  // namespace noctiva::config
