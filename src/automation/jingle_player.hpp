#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"

namespace noctiva::automation {

// One fired jingle: a third deck of its own, mixed over whatever the two main decks play, that
// lives until its sound ends or it is cancelled. The window shows Progress() and the volume.
class JinglePlayer {
  public:
    static constexpr double kStepMs = 50.0;

    JinglePlayer(engine::AudioContext& context, std::string fileName, std::int32_t masterVolume);
    ~JinglePlayer();
    JinglePlayer(const JinglePlayer&) = delete;
    JinglePlayer& operator=(const JinglePlayer&) = delete;

    // Starts the jingle at `volume` (the program's jingle volume).
    void Show(std::int32_t volume);
    // The 50 ms tick: counts the time, runs the deck's end watch; false when the player should
    // close (its deck no longer plays).
    bool Tick();
    // The window's volume bar: this jingle's volume (and the caller keeps it for later jingles).
    void SetVolume(std::int32_t volume);
    // Stops and frees the deck; the device keeps running for the others.
    void Close();

    // 0..1000: elapsed over duration, counted in ticks.
    std::int32_t Progress() const;
    const std::string& FileName() const { return fileName_; }
    double Duration() const { return duration_; }
    engine::TAudioEngine& Deck() { return *deck_; }

  private:
    std::unique_ptr<engine::TAudioEngine> deck_;
    std::string fileName_;
    double step_ = kStepMs;
    double duration_ = 0;
    double elapsed_ = 0;
    bool closed_ = false;
};

}  // namespace noctiva::automation
