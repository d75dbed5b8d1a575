/*
 * Brings a loaded profile's numbers into the ranges of the controls that edit them. Clamp does the
 * work for each value: it clamps, or for a float NaN takes the start value, and when the value
 * changed adds a line to the notes it was given, or none when given null. clampToControlRanges
 * runs it over the equalizer, the four effect records, the compressor gain, the crossfade points
 * and the remaining settings, while clampEffect silences it for records that are all zero.
 */
#include "config/control_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

namespace noctiva::config {

namespace {

// Clamps values and notes each change.
class Clamp {
  public:
    // notes may be null: values are still clamped, only without lines.
    explicit Clamp(std::vector<std::string>* notes) : notes_(notes) {}

    void number(float& value, float low, float high, float start, std::string_view what) {
        // NaN fails every comparison, so std::clamp would pass it through; it is replaced by the
        // start value instead. For example fReverbTime 5000 becomes 3000 with the line "Reverb
        // Settings, fReverbTime: 5000 is outside 0.001..3000, 3000 is used".
        const float used = std::isnan(value) ? start : std::clamp(value, low, high);
        if (used != value || std::isnan(value)) {
            note(what, text(value), text(low), text(high), text(used));
            value = used;
        }
    }

    template <typename Int>
    void number(Int& value, Int low, Int high, std::string_view what) {
        static_assert(std::is_integral_v<Int>);
        // Integers need no NaN case; value, low and high must all be the one type Int, which is
        // why the gargle limits carry the u suffix.
        const Int used = std::clamp(value, low, high);
        if (used != value) {
            note(what, std::to_string(value), std::to_string(low), std::to_string(high),
                 std::to_string(used));
            value = used;
        }
    }

  private:
    static std::string text(float value) {
        char buffer[32];
        // %g keeps the notes short: 1e10 prints as 1e+10 and 0.5 as 0.5.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return buffer;
    }

    void note(std::string_view what, const std::string& read, const std::string& low,
              const std::string& high, const std::string& used) {
        if (notes_ != nullptr) {
            notes_->push_back(std::string(what) + ": " + read + " is outside " + low + ".." + high +
                              ", " + used + " is used");
        }
    }

    std::vector<std::string>* notes_;
};

// Every byte zero: the record as it is before anything set it.
template <typename Record>
bool allZero(const Record& record) {
    // Compares raw bytes, so a float field holding -0.0 counts as set although it equals zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::all_of(bytes, bytes + sizeof record, [](unsigned char b) { return b == 0; });
}

void clampPoints(MixTableEntry& entry, std::string_view category, Clamp& clamp) {
    clamp.number(entry.Mix, 0.0f, kMaxPointSeconds, 0.0f,
                 "Crossfade Settings, " + std::string(category) + " mix point");
    clamp.number(entry.Fade, 0.0f, kMaxPointSeconds, 0.0f,
                 "Crossfade Settings, " + std::string(category) + " fade point");
}

// The effects dialog's bars and groups; the start values are the bars' positions at creation.
void clampReverb(audio::ReverbRecord& r, Clamp& clamp) {
    clamp.number(r.fInGain, -96.0f, 0.0f, 0.0f, "Reverb Settings, fInGain");
    clamp.number(r.fReverbMix, -96.0f, 0.0f, 0.0f, "Reverb Settings, fReverbMix");
    clamp.number(r.fReverbTime, 0.001f, 3000.0f, 1000.0f, "Reverb Settings, fReverbTime");
    clamp.number(r.fHighFreqRTRatio, 0.001f, 0.999f, 0.001f, "Reverb Settings, fHighFreqRTRatio");
}

void clampFlanger(audio::FlangerRecord& r, Clamp& clamp) {
    clamp.number(r.fWetDryMix, 0.0f, 100.0f, 0.0f, "Flanger Settings, fWetDryMix");
    clamp.number(r.fDepth, 0.0f, 100.0f, 25.0f, "Flanger Settings, fDepth");
    clamp.number(r.fFeedback, -99.0f, 99.0f, 0.0f, "Flanger Settings, fFeedback");
    clamp.number(r.fFrequency, 0.0f, 10.0f, 0.0f, "Flanger Settings, fFrequency");
    clamp.number(r.lWaveform, 0, 1, "Flanger Settings, lWaveform");
    clamp.number(r.fDelay, 0.0f, 4.0f, 0.0f, "Flanger Settings, fDelay");
    clamp.number(r.lPhase, 0, 4, "Flanger Settings, lPhase");
}

void clampEcho(audio::EchoRecord& r, Clamp& clamp) {
    clamp.number(r.fWetDryMix, 0.0f, 100.0f, 0.0f, "Echo Settings, fWetDryMix");
    clamp.number(r.fFeedback, 0.0f, 100.0f, 0.0f, "Echo Settings, fFeedback");
    clamp.number(r.fLeftDelay, 1.0f, 2000.0f, 333.0f, "Echo Settings, fLeftDelay");
    clamp.number(r.fRightDelay, 1.0f, 2000.0f, 333.0f, "Echo Settings, fRightDelay");
    // The swap check box writes 0 or -1; any other non-zero value also means "checked".
}

void clampGargle(audio::GargleRecord& r, Clamp& clamp) {
    clamp.number(r.dwRateHz, 1u, 1000u, "Gargle Settings, dwRateHz");
    clamp.number(r.dwWaveShape, 0u, 1u, "Gargle Settings, dwWaveShape");
}

template <typename Record, typename Clamper>
void clampEffect(Record& record, Clamper clampRecord, std::vector<std::string>& notes) {
    // A record never set is all zero: brought into range without a word, as the dialog would.
    Clamp clamp(allZero(record) ? nullptr : &notes);
    clampRecord(record, clamp);
}

}  // namespace

void clampCrossfade(CrossfadeSettings& settings, std::vector<std::string>* notes) {
    Clamp clamp(notes);
    clampPoints(settings.Music, "music", clamp);
    clampPoints(settings.Advert, "advert", clamp);
    clampPoints(settings.Jingle, "jingle", clamp);
}

std::vector<std::string> clampToControlRanges(Profile& profile) {
    std::vector<std::string> notes;
    Clamp clamp(&notes);
    // One line per band that changed, naming the band by its index from 0.
    for (std::size_t band = 0; band < profile.Equalizer.Gains.size(); ++band) {
        clamp.number(profile.Equalizer.Gains[band], -10, 10,
                     "Equalizer Settings, band " + std::to_string(band));
    }
    // An all-zero record is still clamped, only silently; an all-zero echo record, for example,
    // has its delays raised from 0 to 1 ms without a line.
    clampEffect(profile.Reverb.Settings, clampReverb, notes);
    clampEffect(profile.Flanger.Settings, clampFlanger, notes);
    clampEffect(profile.Echo.Settings, clampEcho, notes);
    clampEffect(profile.Gargle.Settings, clampGargle, notes);
    clamp.number(profile.CompressorGain, -60, 60, "Compressor Gain");
    // The crossfade points share the same notes list, so their lines come in this position among
    // the others.
    clampCrossfade(profile.Crossfade.Settings, &notes);
    clamp.number(profile.QuietDetection.Interval, kMinQuietInterval, kMaxQuietInterval,
                 "QuietDetection Interval");
    // The dialog checks "restart" for 2 and "emergency list" for 3, "next track" otherwise.
    if (profile.QuietDetection.Action < 1 || profile.QuietDetection.Action > 3) {
        // Not a clamp to the nearest end: 0 and 7 both become 1, so 7 does not turn into 3.
        notes.push_back("QuietDetection Action: " + std::to_string(profile.QuietDetection.Action) +
                        " is outside 1..3, 1 is used");
        profile.QuietDetection.Action = 1;
    }
    clamp.number(profile.Options.JinglVolume, 0, 100, "Options JinglVolume");
    clamp.number(profile.Loudness.Target, kMinLoudnessTarget, kMaxLoudnessTarget,
                 "Loudness Target");
    return notes;
}

}  // namespace noctiva::config
