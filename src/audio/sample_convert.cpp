/*
 * Converts 16-bit samples to Int16 by plain copy, to unsigned 8-bit by keeping the high byte with
 * an offset, or to 32-bit float scaled by 1/32768.
 */
#include "audio/sample_convert.hpp"

#include <cstring>

namespace noctiva::audio {

void convertFromInt16(const std::int16_t* in, std::size_t samples, SampleFormat format,
                      std::byte* out) {
    switch (format) {
        case SampleFormat::Int16:
            std::memcpy(out, in, samples * 2);
            break;
        case SampleFormat::Int8:
            for (std::size_t i = 0; i < samples; ++i) {
                // -32768 becomes 0, 0 becomes 128, 32767 becomes 255.
                out[i] = static_cast<std::byte>((in[i] >> 8) + 128);
            }
            break;
        case SampleFormat::Float32:
            for (std::size_t i = 0; i < samples; ++i) {
                const float f = static_cast<float>(in[i]) / 32768.0f;
                // memcpy because out has no float alignment; -32768 maps to -1.0 and 32767 to just
                // under 1.0.
                std::memcpy(out + i * 4, &f, 4);
            }
            break;
    }
}

}  // namespace noctiva::audio
