#pragma once

#include <atomic>
#include <string>

#include "audio/errors.hpp"

namespace noctiva::audio {

// A track's loudness as the player hears it: the integrated loudness over the whole track
// (gated, in LUFS) and its true peak (4x oversampled, in dBTP). A track that is all silence
// has no integrated loudness: `lufs` is then -infinity.
struct LoudnessMeasure {
    double lufs = 0;
    double truePeakDbtp = 0;
};

enum class MeasureStatus { Ok, Failed, Cancelled };

struct LoudnessResult {
    MeasureStatus status = MeasureStatus::Failed;
    ErrorCode error = ErrorCode::Ok;  // why it failed
    LoudnessMeasure measure;
};

// Decodes the whole file (any kind the player opens) and measures it. Runs on the caller's
// thread and takes about as long as decoding; `cancel`, when given and set, stops it within one
// decoded block. A mono file is measured as it plays, on both speakers.
LoudnessResult MeasureLoudness(const std::string& path, const std::atomic<bool>* cancel = nullptr);

}  // namespace noctiva::audio
