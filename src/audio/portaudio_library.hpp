#pragma once

namespace noctiva::audio {

// Holds PortAudio initialised for as long as it lives (PortAudio counts nested initialisations).
class PortAudioLibrary {
  public:
    PortAudioLibrary();
    ~PortAudioLibrary();
    PortAudioLibrary(const PortAudioLibrary&) = delete;
    PortAudioLibrary& operator=(const PortAudioLibrary&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace noctiva::audio
