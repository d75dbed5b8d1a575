#pragma once

#include <array>
#include <functional>
#include <string>

#include "audio/effect_records.hpp"

namespace noctiva::engine {

// The effects dialog's controls as plain values, with the rules that decide them: each control's
// range (a value set from code is clamped to it), how positions become a record and a record
// becomes positions, the Reset values and the Random draws. The dialog only shows them.

struct ReverbControls {
    int rvgain = 0;        // -96..0 dB
    int rvmix = 0;         // -96..0 dB
    int rvtime = 1000000;  // 1..3000000, /1000 ms
    int rvhf = 1;          // 1..999, /1000
};

struct FlangerControls {
    int flwet = 0;     // 0..100
    int fldepth = 25;  // 0..100
    int flfeed = 0;    // -99..99
    int flfreq = 0;    // 0..10 Hz
    int flwf = 0;      // 0 triangle, 1 sine
    int fldelay = 0;   // 0..4 ms
    int flphase = 2;   // 0..4 = -180, -90, 0, 90, 180
};

struct EchoControls {
    int ecwet = 0;      // 0..100
    int ecfeed = 0;     // 0..100
    int ecleft = 333;   // 1..2000 ms
    int ecright = 333;  // 1..2000 ms
    bool ecswap = false;
};

struct GargleControls {
    int grate = 1;  // 1..1000 Hz
    int gw = 0;     // 0 triangle, 1 square
};

// Every control moved into its range.
ReverbControls Clamped(ReverbControls c);
FlangerControls Clamped(FlangerControls c);
EchoControls Clamped(EchoControls c);
GargleControls Clamped(GargleControls c);

// Positions to records (integer positions become floats exactly).
audio::ReverbRecord RecordOf(const ReverbControls& c);
audio::FlangerRecord RecordOf(const FlangerControls& c);
audio::EchoRecord RecordOf(const EchoControls& c);
audio::GargleRecord RecordOf(const GargleControls& c);

// Records to positions, as loading the dialog sets them (trunc, round half to even for the
// reverb's high-frequency ratio), clamped by the controls.
ReverbControls ControlsOf(const audio::ReverbRecord& r);
FlangerControls ControlsOf(const audio::FlangerRecord& r);
EchoControls ControlsOf(const audio::EchoRecord& r);
GargleControls ControlsOf(const audio::GargleRecord& r);

// What loading the dialog makes of a stored record: the record rebuilt from its controls.
template <typename Record>
Record Normalized(const Record& r) {
    return RecordOf(ControlsOf(r));
}

// The Reset buttons (reverb, flanger, echo).
ReverbControls ReverbReset();
FlangerControls FlangerReset();
EchoControls EchoReset();

// The Random buttons: draw(n) gives a uniform integer 0..n-1; values are drawn in the dialog's
// order and clamped by the controls. The reverb keeps its gain.
using Draw = std::function<int(int)>;
ReverbControls ReverbRandom(const ReverbControls& current, const Draw& draw);
FlangerControls FlangerRandom(const Draw& draw);
EchoControls EchoRandom(const Draw& draw);
GargleControls GargleRandom(const Draw& draw);

// Value labels beside the bars.
std::array<std::string, 4> ReverbLabels(
    const ReverbControls& c);  // lbrvgain, lbrvmix, lbrvtime, lbrvhf
std::array<std::string, 5> FlangerLabels(
    const FlangerControls& c);                                 // wet, depth, feedback, freq, delay
std::array<std::string, 4> EchoLabels(const EchoControls& c);  // wet, feedback, left, right
std::string GargleLabel(const GargleControls& c);              // "<rate> Hz"

}  // namespace noctiva::engine
