/*
 * Builds a profile from the settings the playout core holds now, mirroring the apply step field
 * for field. That covers the cross-fade entries, the effect record, the option switches, silence
 * detection, the jingle slots, the schedule switches and loudness levelling. The profile comes in
 * by value, so every field not written here passes through from the caller, and the filled copy is
 * returned.
 */
#include "automation/profile_capture.hpp"

#include <cmath>

namespace noctiva::automation {

config::Profile CaptureProfile(const Playout& playout, config::Profile profile) {
    const config::MixTable& table = playout.MixTable();
    // Mix table entries 1 to 3 map to music, advert and jingle; entry 0 is never written to the
    // profile.
    profile.Crossfade.Settings.Music = table.entries[1];
    profile.Crossfade.Settings.Advert = table.entries[2];
    profile.Crossfade.Settings.Jingle = table.entries[3];

    const engine::EffectSettings& fx = playout.Effects;
    // Only as many bands as the effect record holds are copied, so the profile's Gains needs at
    // least that many.
    for (std::size_t band = 0; band < fx.EqGains.size(); ++band) {
        profile.Equalizer.Gains[band] = fx.EqGains[band];
    }
    profile.Equalizer.On = fx.EqualizerOn;
    // The gain is stored as a whole number rounded half away from zero, e.g. 2.5 becomes 3 and
    // -2.5 becomes -3.
    profile.CompressorGain = static_cast<std::int32_t>(std::lround(fx.CompressorSettings.fGain));
    profile.Reverb.On = fx.ReverbOn;
    profile.Reverb.Settings = fx.ReverbSettings;
    profile.Reverb.LastPreset = fx.ReverbPreset;
    profile.Flanger.On = fx.FlangerOn;
    profile.Flanger.Settings = fx.FlangerSettings;
    profile.Flanger.LastPreset = fx.FlangerPreset;
    profile.Echo.On = fx.EchoOn;
    profile.Echo.Settings = fx.EchoSettings;
    profile.Echo.LastPreset = fx.EchoPreset;
    profile.Gargle.On = fx.GargleOn;
    profile.Gargle.Settings = fx.GargleSettings;
    profile.Gargle.LastPreset = fx.GarglePreset;

    config::OptionSettings& o = profile.Options;
    o.ID_A = playout.ID_A;
    o.ID_J = playout.ID_J;
    o.Report = playout.Report;
    o.AutoupdateTag = playout.AutoupdateTag;
    o.PlaylistCenter = playout.CenterList;
    o.Break1 = playout.brOneTrack;
    o.TimeShowType = playout.TimeShowType;
    o.JinglVolume = playout.JinglVolume;

    const QuietSettings& q = playout.Quiet;
    profile.QuietDetection =
        config::QuietDetectionSettings{q.QuietOn, q.QuietInterval, q.QuietAction, q.QuietList};

    // Mirrors the apply mapping: JingleSlots[1] goes to JinglePaths[0], and slot 0 is never saved.
    for (std::size_t slot = 0; slot < profile.JinglePaths.size(); ++slot) {
        profile.JinglePaths[slot] = playout.JingleSlots[slot + 1];
    }

    // Only the three schedule switches are written here; the schedule rows themselves are not part
    // of what is captured.
    profile.TimeTable.ScheduleState = playout.TimeTable.ScheduleOn;
    profile.TimeTable.StartImmediately = playout.TimeTable.StartImmediately;
    profile.TimeTable.UseDate = playout.TimeTable.UseDate;
    const engine::Levelling levelling = playout.Context().GetLevelling();
    profile.Loudness.Enabled = levelling.enabled;
    // The levelling target is rounded the same way, so e.g. 14.4 comes back as 14; an integer
    // target applied earlier comes back unchanged.
    profile.Loudness.Target = static_cast<std::int32_t>(std::lround(levelling.target));
    return profile;
}

}  // namespace noctiva::automation
