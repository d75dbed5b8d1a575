#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace noctiva::audio {

// The six effect types a channel can carry.
enum class EffectType { ParamEq, Compressor, Reverb, Flanger, Echo, Gargle };

// Parameter records. Fields, units and byte images (little-endian 32-bit floats and integers in
// this order, no padding) are what profiles and presets store byte for byte.

struct ParamEqRecord {
    float fCenter = 0;     // Hz
    float fBandwidth = 0;  // semitones
    float fGain = 0;       // dB
};

struct CompressorRecord {
    float fGain = 0;       // make-up gain, dB
    float fAttack = 0;     // ms
    float fRelease = 0;    // ms
    float fThreshold = 0;  // dB
    float fRatio = 0;      // n:1
    float fPredelay = 0;   // look-ahead, ms
};

struct ReverbRecord {
    float fInGain = 0;           // dB
    float fReverbMix = 0;        // dB
    float fReverbTime = 0;       // ms, decay time
    float fHighFreqRTRatio = 0;  // high-frequency decay relative to the mid decay
};

struct FlangerRecord {
    float fWetDryMix = 0;        // %
    float fDepth = 0;            // %
    float fFeedback = 0;         // %, negative inverts
    float fFrequency = 0;        // LFO, Hz
    std::int32_t lWaveform = 0;  // 0 triangle, 1 sine
    float fDelay = 0;            // ms
    std::int32_t lPhase = 0;     // 0..4 = -180, -90, 0, 90, 180 degrees between channels
};

struct EchoRecord {
    float fWetDryMix = 0;        // %
    float fFeedback = 0;         // %
    float fLeftDelay = 0;        // ms
    float fRightDelay = 0;       // ms
    std::int32_t lPanDelay = 0;  // non-zero: swap the delays between echoes
};

struct GargleRecord {
    std::uint32_t dwRateHz = 0;
    std::uint32_t dwWaveShape = 0;  // 0 triangle, 1 square
};

static_assert(sizeof(ParamEqRecord) == 12);
static_assert(sizeof(CompressorRecord) == 24);
static_assert(sizeof(ReverbRecord) == 16);
static_assert(sizeof(FlangerRecord) == 28);
static_assert(sizeof(EchoRecord) == 20);
static_assert(sizeof(GargleRecord) == 8);

using EffectRecord = std::variant<ParamEqRecord, CompressorRecord, ReverbRecord, FlangerRecord,
                                  EchoRecord, GargleRecord>;

EffectType typeOf(const EffectRecord& record);

// The record a newly installed effect starts with (this library's defaults).
EffectRecord defaultRecord(EffectType type);

// Byte images, for the profile and the presets.
std::vector<std::byte> toBytes(const EffectRecord& record);
// The record of `type` from its byte image; none when the size is wrong.
std::optional<EffectRecord> fromBytes(EffectType type, std::span<const std::byte> bytes);
std::size_t recordSize(EffectType type);

}  // namespace noctiva::audio
