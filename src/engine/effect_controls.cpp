/*
 * Converts between the integer controls of the four additional effects and the float records the
 * audio library applies. Clamped keeps each control within its range, and RecordOf scales controls
 * into a record. ControlsOf reads a record back, truncating and then clamping. The Reset, Random
 * and Labels functions give defaults, random settings and display text. Every Random result passes
 * through Clamped, so the controls stay in range whatever the caller's Draw returns.
 */
#include "engine/effect_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace noctiva::engine {

namespace {

// Truncates toward zero: 3.9 gives 3 and -3.9 gives -3. NaN and infinities give 0, and the value
// is clamped to ±2e9 before the cast so it fits an int.
int trunc(float v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(v)), -2e9, 2e9));
}

// The text is cut at 63 characters; `pattern` must take exactly one double.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

// rvtime and rvhf hold thousandths of the record's values. rvtime 1000000 gives fReverbTime 1000,
// shown as "1000.000 ms"; rvhf 1..999 gives a ratio of 0.001..0.999.
ReverbControls Clamped(ReverbControls c) {
    c.rvgain = std::clamp(c.rvgain, -96, 0);
    c.rvmix = std::clamp(c.rvmix, -96, 0);
    c.rvtime = std::clamp(c.rvtime, 1, 3000000);
    c.rvhf = std::clamp(c.rvhf, 1, 999);
    return c;
}

FlangerControls Clamped(FlangerControls c) {
    c.flwet = std::clamp(c.flwet, 0, 100);
    c.fldepth = std::clamp(c.fldepth, 0, 100);
    c.flfeed = std::clamp(c.flfeed, -99, 99);
    c.flfreq = std::clamp(c.flfreq, 0, 10);
    c.flwf = std::clamp(c.flwf, 0, 1);
    c.fldelay = std::clamp(c.fldelay, 0, 4);
    c.flphase = std::clamp(c.flphase, 0, 4);
    return c;
}

EchoControls Clamped(EchoControls c) {
    c.ecwet = std::clamp(c.ecwet, 0, 100);
    c.ecfeed = std::clamp(c.ecfeed, 0, 100);
    c.ecleft = std::clamp(c.ecleft, 1, 2000);
    c.ecright = std::clamp(c.ecright, 1, 2000);
    return c;
}

GargleControls Clamped(GargleControls c) {
    c.grate = std::clamp(c.grate, 1, 1000);
    c.gw = std::clamp(c.gw, 0, 1);
    return c;
}

audio::ReverbRecord RecordOf(const ReverbControls& c) {
    return {static_cast<float>(c.rvgain), static_cast<float>(c.rvmix),
            static_cast<float>(c.rvtime) / 1000.0f, static_cast<float>(c.rvhf) / 1000.0f};
}

audio::FlangerRecord RecordOf(const FlangerControls& c) {
    return {static_cast<float>(c.flwet),
            static_cast<float>(c.fldepth),
            static_cast<float>(c.flfeed),
            static_cast<float>(c.flfreq),
            c.flwf,
            static_cast<float>(c.fldelay),
            c.flphase};
}

// ecswap true becomes lPanDelay -1 and false becomes 0. ControlsOf reads any nonzero value back as
// true.
audio::EchoRecord RecordOf(const EchoControls& c) {
    return {static_cast<float>(c.ecwet), static_cast<float>(c.ecfeed), static_cast<float>(c.ecleft),
            static_cast<float>(c.ecright), c.ecswap ? -1 : 0};
}

audio::GargleRecord RecordOf(const GargleControls& c) {
    return {static_cast<std::uint32_t>(c.grate), static_cast<std::uint32_t>(c.gw)};
}

// The high-frequency ratio is rounded rather than truncated, so a float such as 0.4999999 reads
// back as 500, not 499. A non-finite ratio becomes 0, which Clamped raises to 1.
ReverbControls ControlsOf(const audio::ReverbRecord& r) {
    const double hf = std::isfinite(r.fHighFreqRTRatio) ? r.fHighFreqRTRatio * 1000.0 : 0.0;
    return Clamped(ReverbControls{trunc(r.fInGain), trunc(r.fReverbMix),
                                  trunc(r.fReverbTime * 1000.0f),
                                  static_cast<int>(std::nearbyint(std::clamp(hf, -2e9, 2e9)))});
}

FlangerControls ControlsOf(const audio::FlangerRecord& r) {
    return Clamped(FlangerControls{trunc(r.fWetDryMix), trunc(r.fDepth), trunc(r.fFeedback),
                                   trunc(r.fFrequency), r.lWaveform, trunc(r.fDelay), r.lPhase});
}

EchoControls ControlsOf(const audio::EchoRecord& r) {
    return Clamped(EchoControls{trunc(r.fWetDryMix), trunc(r.fFeedback), trunc(r.fLeftDelay),
                                trunc(r.fRightDelay), r.lPanDelay != 0});
}

// Both values are capped before the int cast so large unsigned values cannot turn negative;
// Clamped then narrows them to 1..1000 and 0..1.
GargleControls ControlsOf(const audio::GargleRecord& r) {
    return Clamped(GargleControls{static_cast<int>(std::min<std::uint32_t>(r.dwRateHz, 1000000)),
                                  static_cast<int>(std::min<std::uint32_t>(r.dwWaveShape, 10))});
}

// rvhf 0 is raised to 1 by Clamped; rvtime 1000000 is within range.
ReverbControls ReverbReset() {
    return Clamped(ReverbControls{0, 0, 1000000, 0});
}

FlangerControls FlangerReset() {
    return FlangerControls{0, 25, 0, 0, 1, 0, 1};
}

EchoControls EchoReset() {
    return EchoControls{0, 0, 333, 333, false};
}

// Only the gain is kept from `current`; mix, time and ratio are drawn anew.
ReverbControls ReverbRandom(const ReverbControls& current, const Draw& draw) {
    ReverbControls c = current;
    c.rvmix = draw(97) - 96;
    c.rvtime = draw(3000000);
    c.rvhf = draw(1000);
    return Clamped(c);
}

FlangerControls FlangerRandom(const Draw& draw) {
    FlangerControls c;
    c.flwet = draw(101);
    c.fldepth = draw(101);
    c.flfeed = draw(100) - 99;
    c.flfreq = draw(10);
    c.flwf = draw(2);
    c.fldelay = draw(5);
    c.flphase = draw(5);
    return Clamped(c);
}

EchoControls EchoRandom(const Draw& draw) {
    EchoControls c;
    c.ecwet = draw(101);
    c.ecfeed = draw(101);
    c.ecleft = draw(2000) + 1;
    c.ecright = draw(2000) + 1;
    c.ecswap = draw(2) == 1;
    return Clamped(c);
}

GargleControls GargleRandom(const Draw& draw) {
    GargleControls c;
    c.grate = draw(1000) + 1;
    c.gw = draw(2);
    return Clamped(c);
}

// Reverb time and ratio are shown in the record's units, divided back by 1000 with three decimals.
std::array<std::string, 4> ReverbLabels(const ReverbControls& c) {
    return {std::to_string(c.rvgain) + " dB", std::to_string(c.rvmix) + " dB",
            format("%.3f ms", c.rvtime / 1000.0), format("%.3f", c.rvhf / 1000.0)};
}

std::array<std::string, 5> FlangerLabels(const FlangerControls& c) {
    return {std::to_string(c.flwet), std::to_string(c.fldepth), std::to_string(c.flfeed),
            std::to_string(c.flfreq), std::to_string(c.fldelay)};
}

std::array<std::string, 4> EchoLabels(const EchoControls& c) {
    return {std::to_string(c.ecwet), std::to_string(c.ecfeed), std::to_string(c.ecleft),
            std::to_string(c.ecright)};
}

std::string GargleLabel(const GargleControls& c) {
    return std::to_string(c.grate) + " Hz";
}

}  // namespace noctiva::engine
