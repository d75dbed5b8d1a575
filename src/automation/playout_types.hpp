#pragma once

#include <cstdint>
#include <string>

namespace noctiva::automation {

class JinglePlayer;

// Something that happened on air, with the sample-clock frame of its first affected sample.
struct PlayoutEvent {
    // Fail: the track on a deck ended early because its file failed while it played.
    enum class Kind { Start, Fade, End, Stop, Skip, Schedule, Silence, Jingle, Fail };
    Kind kind = Kind::Start;
    std::uint64_t frame = 0;
    std::int32_t index = -1;  // Master index
    char deck = 'A';          // the engine (A or B), not current/other
    std::int32_t category = 0;
    std::string file;
};

const char* EventName(PlayoutEvent::Kind kind);

// The values the debug window shows.
struct DebugValues {
    std::int32_t FadeType = 0;
    std::string Now;
    std::string FadeOutTime;
    std::string MixTime;
    std::string FadeObj;
    bool MixFlag = false;
    std::uint32_t TimerID = 0;
    bool IsFading = false;
    std::string TimeWorking;
    std::string AFileName;
    std::string BFileName;
};

// What the window hears from the playout core. Everything is called on the thread that drives
// the core (the UI thread), never on the fade timer's thread.
class PlayoutObserver {
  public:
    virtual ~PlayoutObserver() = default;
    // The on-air label: artist CR LF title, the file name, or empty.
    virtual void onAirChanged(const std::string& /*text*/) {}
    // Master's rows or highlight changed outside an edit (repaint it).
    virtual void masterChanged() {}
    // The notes file of the entry that went on air.
    virtual void notesFileChanged(const std::string& /*path*/) {}
    // A line written to the air report.
    virtual void reportWritten(const std::string& /*line*/) {}
    virtual void playoutEvent(const PlayoutEvent& /*event*/) {}
    // The first tick finished the start-up (the window loads the profile now).
    virtual void startupTick() {}
    // The switches changed by the core itself (the break button popping up).
    virtual void switchesChanged() {}
    // The schedule's rows changed by the core itself (a row fired or was purged as overdue).
    virtual void scheduleChanged() {}
    // A jingle started on a player of its own (its window opens).
    virtual void jingleStarted(JinglePlayer& /*player*/) {}
    // A jingle's player closes: its sound ended or it was cancelled. The player is freed right
    // after this call.
    virtual void jingleClosed(const JinglePlayer& /*player*/) {}
};

}  // namespace noctiva::automation
