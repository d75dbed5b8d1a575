#include "engine/output_setup.hpp"

#include "audio/thread_priority.hpp"

#include <sys/resource.h>

#include <cerrno>

namespace noctiva::engine {

int ApplyPriority(int priority) {
    static constexpr int kNice[] = {19, 0, -10, -20};
    if (priority >= 0 && priority <= 3) {
        // Every thread of the program, not only the window's. A refusal (EPERM, EACCES) leaves
        // the priority as it was, as the operator would expect from a setting the system does
        // not allow.
        return audio::setProcessNice(kNice[priority]);
    }
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

int ApplyOutputSettings(const config::OutputSettings& settings, audio::AudioSystem& audio) {
    audio.setVolumeCurve(settings.Lg ? audio::VolumeCurve::Logarithmic
                                     : audio::VolumeCurve::Linear);
    return ApplyPriority(settings.Priority);
}

bool InitOutputDevice(audio::AudioSystem& audio, const audio::DeviceSettings& settings,
                      const audio::DeviceChoice& choice) {
    if (audio.init(settings, choice)) {
        return true;
    }
    if (settings.backend != audio::Backend::PortAudio || settings.device != 1 ||
        choice.outputId.empty()) {
        return false;
    }
    audio::DeviceChoice fallback = choice;
    fallback.outputId.clear();
    return audio.init(settings, fallback);
}

bool SwitchOutputDevice(audio::AudioSystem& audio, const std::string& id) {
    if (audio.isInitialised() && audio.outputDeviceId() == id && !audio.outputIsSilent()) {
        return true;
    }
    return audio.switchOutput(id, kDeviceChangeFadeMs);
}

audio::SampleFormat SampleFormatOf(int resolution) {
    if (resolution == 8) {
        return audio::SampleFormat::Int8;
    }
    if (resolution == 32) {
        return audio::SampleFormat::Float32;
    }
    return audio::SampleFormat::Int16;
}

}  // namespace noctiva::engine
