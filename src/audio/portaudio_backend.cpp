#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "audio/devices.hpp"
#include "audio/mixer.hpp"
#include "audio/output_backend.hpp"
#include "audio/output_watchdog.hpp"
#include "audio/portaudio_library.hpp"
#include "audio/rtkit.hpp"
#include "audio/thread_priority.hpp"

namespace noctiva::audio {

PortAudioLibrary::PortAudioLibrary() : ok_(Pa_Initialize() == paNoError) {}

PortAudioLibrary::~PortAudioLibrary() {
    if (ok_) {
        Pa_Terminate();
    }
}

namespace {

std::vector<PaDeviceIndex> outputDeviceIndexes() {
    std::vector<PaDeviceIndex> out;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->maxOutputChannels >= 2) {
            out.push_back(i);
        }
    }
    return out;
}

// The thread that runs the mixer: raised the first time it mixes (the host API or the sound
// server may have started it, so that is where it can be found), and known by its id.
class OutputThread {
  public:
    explicit OutputThread(ThreadRole role) : role_(role) {}
    void enter() noexcept {
        const pid_t self = currentThreadId();
        if (id_.load(std::memory_order_relaxed) != self) {
            // One system call or three, once per thread: nothing that waits or allocates.
            raiseThread(self, role_);
            id_.store(self, std::memory_order_release);
        }
    }
    pid_t id() const { return id_.load(std::memory_order_acquire); }
    // Before the host starts a new thread for the same stream.
    void forget() { id_.store(0, std::memory_order_release); }

    // Where the process may not make its threads real-time itself, asks the desktop's broker
    // to, once the thread has shown itself (waiting a moment for its first period). Control
    // side only: the request goes over the system bus.
    void raiseThroughBroker() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (id() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const pid_t thread = id();
        if (thread != 0 && threadPriority(thread).kind != ThreadPriority::Kind::RealTime) {
            makeRealTimeThroughRtkit(thread, kOutputRealTimePriority);
        }
    }

  private:
    ThreadRole role_;
    std::atomic<pid_t> id_{0};
};

class PortAudioOutput final : public OutputBackend {
  public:
    PortAudioOutput(Mixer& mixer, int sampleRate) : mixer_(mixer), sampleRate_(sampleRate) {}
    ~PortAudioOutput() override {
        if (watchdog_) {
            watchdog_->stop();
        }
        if (stream_ != nullptr) {
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    ErrorCode open(int device, const std::string& id, int latencyMs) {
        if (!library_.ok()) {
            return ErrorCode::NoDevice;
        }
        std::optional<DeviceRoute> route;
        if (device >= 2) {
            const auto all = outputDeviceIndexes();
            if (static_cast<std::size_t>(device - 2) < all.size()) {
                route = DeviceRoute{all[static_cast<std::size_t>(device - 2)], ""};
            }
        } else {
            route = routeToOutput(id);
        }
        if (!route) {
            return ErrorCode::NoDevice;
        }
        PaStreamParameters params{};
        // A sound-server device is an ALSA name that PortAudio opens as given.
        PaAlsaStreamInfo alsa{};
        if (!route->alsaName.empty()) {
            PaAlsa_InitializeStreamInfo(&alsa);
            alsa.deviceString = route->alsaName.c_str();
            params.device = paUseHostApiSpecificDeviceSpecification;
            params.hostApiSpecificStreamInfo = &alsa;
        } else {
            params.device = route->index;
        }
        params.channelCount = 2;
        params.sampleFormat = paFloat32;
        params.suggestedLatency = latencyMs / 1000.0;
        // The sound server's client library starts its I/O thread while the stream opens; that
        // thread carries our sound to the server and must not starve any more than the callback.
        const InheritedOutputPriority inherited;
        const PaError err = Pa_OpenStream(&stream_, nullptr, &params, sampleRate_,
                                          paFramesPerBufferUnspecified, paNoFlag, &callback, this);
        if (err != paNoError) {
            stream_ = nullptr;
            return err == paInvalidSampleRate ? ErrorCode::DeviceFormat : ErrorCode::NoDevice;
        }
        const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
        latency_ = info != nullptr
                       ? static_cast<int>(std::lround(info->outputLatency * sampleRate_))
                       : latencyMs * sampleRate_ / 1000;
        watchdog_.emplace(mixer_, sampleRate_, std::max(latency_, latencyMs * sampleRate_ / 1000));
        return ErrorCode::Ok;
    }

    bool start() override {
        if (running()) {
            return true;
        }
        bool direct = false;
        {
            // The callback thread is created here and inherits the raised priority.
            const InheritedOutputPriority inherited;
            direct = inherited.realTime();
            thread_.forget();
            if (Pa_StartStream(stream_) != paNoError) {
                return false;
            }
        }
        watchdog_->start();
        if (!direct) {
            thread_.raiseThroughBroker();
        }
        return true;
    }
    void stop() override {
        if (watchdog_) {
            watchdog_->stop();
        }
        if (running()) {
            Pa_StopStream(stream_);
        }
    }
    bool running() const override { return stream_ != nullptr && Pa_IsStreamActive(stream_) == 1; }
    int latencyFrames() const override { return latency_; }
    pid_t threadId() const override { return thread_.id(); }

  private:
    static int callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
        auto* self = static_cast<PortAudioOutput*>(user);
        self->thread_.enter();
        self->watchdog_->deviceMix(static_cast<float*>(output), frames);
        return paContinue;
    }

    PortAudioLibrary library_;
    Mixer& mixer_;
    int sampleRate_;
    PaStream* stream_ = nullptr;
    int latency_ = 0;
    OutputThread thread_{ThreadRole::Output};
    // Carries the air on its own clock while the device takes no sound; made once the stream
    // is open and its buffer known.
    std::optional<OutputWatchdog> watchdog_;
};

// Mixes in real time on its own thread and throws the sound away: a station can run the
// automation (and its report) with no sound card, and tests can run in real time.
class NullOutput final : public OutputBackend {
  public:
    NullOutput(Mixer& mixer, int sampleRate, int latencyMs)
        : mixer_(mixer),
          sampleRate_(sampleRate),
          latency_(latencyMs * sampleRate / 1000),
          buffer_(static_cast<std::size_t>(kPeriodFrames) * 2) {}
    ~NullOutput() override { stop(); }

    bool start() override {
        if (thread_.joinable()) {
            return true;
        }
        quit_ = false;
        thread_ = std::thread([this] { loop(); });
        return true;
    }
    void stop() override {
        quit_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool running() const override { return thread_.joinable(); }
    int latencyFrames() const override { return latency_; }
    pid_t threadId() const override { return output_.id(); }

  private:
    static constexpr int kPeriodFrames = 441;

    void loop() {
        output_.enter();
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now();
        std::uint64_t frames = 0;
        const auto begin = next;
        while (!quit_) {
            mixer_.mix(buffer_.data(), kPeriodFrames);
            frames += kPeriodFrames;
            next = begin + std::chrono::nanoseconds(static_cast<std::int64_t>(
                               1e9 * static_cast<double>(frames) / sampleRate_));
            std::this_thread::sleep_until(next);
        }
    }

    Mixer& mixer_;
    int sampleRate_;
    int latency_;
    std::vector<float> buffer_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    // Nothing is heard from it, so it keeps time at a raised priority but never in real time: on
    // a machine too slow to mix in time (a sanitizer build) a real-time thread making up for lost
    // periods would starve the rest of the process.
    OutputThread output_{ThreadRole::Decoder};
};

}  // namespace

std::unique_ptr<OutputBackend> openPortAudioOutput(Mixer& mixer, int device, const std::string& id,
                                                   int sampleRate, int latencyMs,
                                                   ErrorCode& error) {
    auto out = std::make_unique<PortAudioOutput>(mixer, sampleRate);
    error = out->open(device, id, latencyMs);
    if (error != ErrorCode::Ok) {
        return nullptr;
    }
    return out;
}

std::unique_ptr<OutputBackend> openNullOutput(Mixer& mixer, int sampleRate, int latencyMs) {
    return std::make_unique<NullOutput>(mixer, sampleRate, latencyMs);
}

}  // namespace noctiva::audio
