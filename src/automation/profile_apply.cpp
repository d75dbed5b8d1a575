/*
 * Copies a loaded profile into the playout core. A private copy is first clamped to the control
 * ranges, then fed in turn to the cross-fade table, the effect record, the option switches,
 * silence detection, the jingle slots, loudness levelling and the schedule. The equaliser switch
 * and compressor gain go through engine helpers that are handed both decks. The additional effects
 * are reapplied only after every effect field has been written. The result gathers the
 * clamped-value lines and the schedule rows whose due times could not be built.
 */
#include "automation/profile_apply.hpp"

#include "config/control_ranges.hpp"
#include "engine/effect_settings.hpp"

namespace noctiva::automation {

ApplyProfileResult ApplyProfile(const config::Profile& loaded,
                                const std::vector<config::ScheduleEntry>& schedule,
                                Playout& playout) {
    ApplyProfileResult result;
    // Only this copy is clamped; the caller's profile stays exactly as it was read.
    config::Profile profile = loaded;
    result.clampedValues = config::clampToControlRanges(profile);
    playout.SetCrossfade(profile.Crossfade.Settings);

    engine::EffectSettings& fx = playout.Effects;
    fx.EqGains = profile.Equalizer.Gains;
    fx.ReverbOn = profile.Reverb.On;
    fx.ReverbSettings = profile.Reverb.Settings;
    fx.ReverbPreset = profile.Reverb.LastPreset;
    fx.FlangerOn = profile.Flanger.On;
    fx.FlangerSettings = profile.Flanger.Settings;
    fx.FlangerPreset = profile.Flanger.LastPreset;
    fx.EchoOn = profile.Echo.On;
    fx.EchoSettings = profile.Echo.Settings;
    fx.EchoPreset = profile.Echo.LastPreset;
    fx.GargleOn = profile.Gargle.On;
    fx.GargleSettings = profile.Gargle.Settings;
    fx.GarglePreset = profile.Gargle.LastPreset;
    // Both decks keep the gains and the compressor record and install them on every stream
    // they open, so the settings hold from the next track on and for the one playing now.
    engine::SetEqualizerSwitch(fx, profile.Equalizer.On, playout.CurrentDeck(),
                               playout.OtherDeck());
    engine::SetCompressorGain(fx, profile.CompressorGain, playout.CurrentDeck(),
                              playout.OtherDeck());
    // This comes after all the effect fields above so that the decks pick up the whole new record,
    // not half of it.
    playout.ApplyAdditionalEffects();

    const config::OptionSettings& o = profile.Options;
    playout.ID_A = o.ID_A;
    playout.ID_J = o.ID_J;
    playout.Report = o.Report;
    playout.AutoupdateTag = o.AutoupdateTag;
    playout.CenterList = o.PlaylistCenter;
    playout.brOneTrack = o.Break1;
    playout.TimeShowType = o.TimeShowType;
    playout.JinglVolume = o.JinglVolume;

    const config::QuietDetectionSettings& q = profile.QuietDetection;
    playout.Quiet = QuietSettings{q.On, q.Interval, q.Action, q.List};

    // Slot 0 is the jingle editor's listening slot and is not stored.
    for (std::size_t slot = 0; slot < profile.JinglePaths.size(); ++slot) {
        // Stored path 0 fills slot 1, stored path 1 fills slot 2, and so on, so JingleSlots must
        // hold at least one more slot than JinglePaths.
        playout.JingleSlots[slot + 1] = profile.JinglePaths[slot];
    }

    playout.Context().SetLevelling(
        engine::Levelling{profile.Loudness.Enabled, static_cast<double>(profile.Loudness.Target)});

    playout.TimeTable.ScheduleOn = profile.TimeTable.ScheduleState;
    playout.TimeTable.StartImmediately = profile.TimeTable.StartImmediately;
    playout.TimeTable.UseDate = profile.TimeTable.UseDate;
    // The rows are replaced before RebuildDueTimes, so the due times come from the new rows and
    // from the three switches set just above.
    playout.TimeTable.Rows = schedule;
    result.badScheduleRows = playout.TimeTable.RebuildDueTimes();
    return result;
}

}  // namespace noctiva::automation
