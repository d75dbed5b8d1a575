#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "automation/playout.hpp"
#include "base/user_messages.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::automation {

// What the player notes while it runs, so that after a power cut or a crash the air can go on
// where it stopped: Master (through a copy of its rows, as Master may never have been saved), the
// entry on air and its position, and the switches.
struct RecoveryJournal {
    // Written by a clean close; nothing is to be resumed.
    bool clean = false;
    std::string masterName = playlists::kNoName;  // Master's own file name
    std::int32_t index = -1;                      // the entry on air in the copy; -1: none
    std::string file;                             // its file, to find it if rows moved
    std::int32_t positionMs = 0;
    bool repeat = false;
    bool breakAfter = false;
    bool shuffle = false;
    bool repeatList = false;

    bool operator==(const RecoveryJournal&) const = default;
};

// The journal as stored: a header line and one "key=value" line per field.
std::string RecoveryJournalText(const RecoveryJournal& journal);
// Strict: every field once, nothing else, numbers in range. False (with `why`) otherwise.
bool ParseRecoveryJournal(const std::string& text, RecoveryJournal& journal, std::string& why);

enum class RecoveryOutcome {
    Nothing,     // no journal, a clean one, or nothing was on air
    Declined,    // the operator chose not to resume
    Unreadable,  // the journal could not be read: said so, ignored
    MasterOnly,  // Master came back; its entry on air could not be found or opened
    Resumed,     // Master came back and its entry plays from where it was
};

// Keeps the journal of one data folder: "Recovery.jnl" and the copy of Master,
// "Temp/Recovery.m3u".
class RecoveryKeeper {
  public:
    // `ownsFolder`: this player holds the folder's player lock (PlayerLock). A player that does
    // not runs beside a live one: the journal is that player's, so this keeper neither writes,
    // removes nor offers it; an unclean journal then means a running air, not a crash.
    RecoveryKeeper(std::string dataFolder, base::UserMessages& messages, bool ownsFolder = true);

    bool OwnsFolder() const { return ownsFolder_; }

    std::string JournalPath() const { return folder_ + "Recovery.jnl"; }
    std::string MasterCopyPath() const { return folder_ + "Temp/Recovery.m3u"; }

    // What is on air now.
    static RecoveryJournal Capture(Playout& playout, playlists::PlaylistSet& lists);
    // Writes the copy of Master (when its rows changed since the last save) and then the
    // journal, each replaced in one step. A failure is told once, not at every save.
    bool Save(Playout& playout, playlists::PlaylistSet& lists);
    // A clean close: the journal goes (or, if it cannot be removed, says "clean").
    void CloseCleanly();

    // At start-up: after an unclean exit, asks whether to resume (unless `withoutAsking`) and
    // resumes: Master from the copy, the switches, and the entry on air from its position.
    // Asks nothing unless this player owns the folder.
    RecoveryOutcome Offer(Playout& playout, playlists::PlaylistSet& lists, bool withoutAsking);

  private:
    std::string folder_;
    base::UserMessages& messages_;
    bool ownsFolder_;
    std::size_t masterHash_ = 0;
    bool masterSaved_ = false;
    bool failureShown_ = false;
};

}  // namespace noctiva::automation
