#include "engine/line_in.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace noctiva::engine {

namespace {
constexpr int kRate = 44100;
}

TWsLineIn::TWsLineIn(audio::AudioSystem& audio, int waitMs) : audio_(audio), waitMs_(waitMs) {}

TWsLineIn::~TWsLineIn() {
    if (stream_ != 0) {
        audio_.stopChannel(stream_);
        audio_.freeChannel(stream_);
    }
    audio_.recordFree();
}

int TWsLineIn::FindLineInput() {
    const auto inputs = audio_.recordInputs();
    for (std::size_t i = 0; i < inputs.size() && i <= 100; ++i) {
        if (inputs[i].type == audio::InputType::Line) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void TWsLineIn::StartCapture() {
    setUp_ = true;
    audio_.recordInit(0);
    // Every input off, then the line input on. The capture device is chosen by the input that is
    // on, so the inputs are set before the recording starts.
    for (int i = 0; audio_.setInputEnabled(i, false); ++i) {
    }
    lineInputIndex_ = FindLineInput();
    audio_.setInputEnabled(lineInputIndex_, true);
    // The input's own setting (its level), not its index. Without a recording device there is
    // no setting to read: 0.
    const std::int32_t setting = audio_.recordInputSetting(lineInputIndex_);
    inputSetting_ = setting == -1 ? 0 : setting & 0xFFFF;
    audio_.recordStart(kRate);

    // Wait for the first data, but not for ever: without a recording device (or with one that
    // delivers nothing) the stream simply plays silence.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs_);
    std::int64_t available = audio_.recordAvailable();
    while (available == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        available = audio_.recordAvailable();
    }
    availableAtStart_ = static_cast<std::int32_t>(std::max<std::int64_t>(available, 0));
    feed_.available.store(availableAtStart_);

    stream_ = audio_.openUserStream(
        kRate, 2, [this](float* out, std::size_t frames) { return LineInStreamProc(out, frames); });
    audio_.play(stream_);
    if (const auto attrs = audio_.attributes(stream_)) {
        initialVolume_ = attrs->volume;
    }
    SetPassThrough(true);
    Deactivate();
}

void TWsLineIn::Deactivate() {
    inUse_ = 0;
    audio_.setAttributes(stream_, audio::kKeepFrequency, 0, audio::kKeepPan);
}

void TWsLineIn::SetPassThrough(bool on) {
    passThrough_ = on;
    feed_.passThrough.store(on, std::memory_order_release);
}

std::size_t TWsLineIn::LineInStreamProc(float* out, std::size_t frames) noexcept {
    std::size_t got = 0;
    if (feed_.passThrough.load(std::memory_order_acquire)) {
        const std::size_t want = std::min(frames * 2, buffer_.size());
        const std::int64_t bytes =
            audio_.recordRead(std::as_writable_bytes(std::span(buffer_.data(), want)));
        got = bytes > 0 ? static_cast<std::size_t>(bytes) / 2 : 0;
    }
    for (std::size_t i = 0; i < got; ++i) {
        out[i] = static_cast<float>(buffer_[i]) / 32768.0f;
    }
    std::fill(out + got, out + frames * 2, 0.0f);
    return frames;
}

}  // namespace noctiva::engine
