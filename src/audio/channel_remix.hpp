#pragma once

#include "audio/ffmpeg_handles.hpp"

namespace noctiva::audio {

// The channel layout to convert a frame from: native layouts as they are, anything else (an
// unspecified or custom order) as the usual layout for its channel count.
AVChannelLayout effectiveLayout(const AVChannelLayout& layout);

// A converter from one layout, sample format and rate to another, with the player's own
// down- and up-mix rules:
//  - mono goes to both sides of stereo at full level, as a centred channel should;
//  - stereo folds into mono at half level each side, so a full-scale side never clips;
//  - anything wider keeps its low-frequency channel (at -3 dB, like the centre and the
//    surrounds) and is scaled so that no output channel can sum above full scale.
// Returns null when FFmpeg refuses the conversion.
ff::SwrPtr makeConverter(const AVChannelLayout& inLayout, AVSampleFormat inFormat, int inRate,
                         const AVChannelLayout& outLayout, AVSampleFormat outFormat, int outRate);

}  // namespace noctiva::audio
