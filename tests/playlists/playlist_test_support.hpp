#pragma once

// Small helpers shared by the list-model tests: recorded messages, a file-information source
// that needs no files, and builders of entries and lists.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"
#include "playlists/playlist.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/track_info.hpp"

namespace noctiva::playlists::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    base::MessageIcon icon;
};

class RecordingMessages : public base::UserMessages {
  public:
    void showMessage(std::string_view text, std::string_view caption,
                     base::MessageIcon icon) override {
        shown.push_back({std::string(text), std::string(caption), icon});
    }
    // Answers every yes/no question with no, so code that asks for confirmation takes its
    // declining path.
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    std::vector<ShownMessage> shown;
};

// Tags and durations by path; unknown paths have no tag and no duration. Safe to call from the
// folder add's workers.
class FakeTrackInfo : public TrackInfoSource {
  public:
    // Overwrites any earlier tag and duration given for the same path.
    void set(const std::string& path, TrackTag tag, std::uint32_t ms) {
        std::lock_guard lock(mutex_);
        tags_[path] = std::move(tag);
        durations_[path] = ms;
    }
    TrackTag readTag(const std::string& path) override {
        // The counters are atomic and bumped outside the lock, so concurrent workers can count
        // their reads; a test compares them to see how often files were consulted.
        ++tagReads;
        std::lock_guard lock(mutex_);
        auto it = tags_.find(path);
        return it == tags_.end() ? TrackTag{} : it->second;
    }
    std::uint32_t probeDurationMs(const std::string& path) override {
        ++probes;
        std::lock_guard lock(mutex_);
        auto it = durations_.find(path);
        return it == durations_.end() ? 0 : it->second;
    }
    std::atomic<int> tagReads{0};
    std::atomic<int> probes{0};

  private:
    std::mutex mutex_;
    std::map<std::string, TrackTag> tags_;
    std::map<std::string, std::uint32_t> durations_;
};

inline PlaylistEntry makeEntry(std::string name, std::string time = "03:00",
                               std::string file = "") {
    PlaylistEntry e;
    e.DisplayName = std::move(name);
    e.TimeText = std::move(time);
    // With no file given, the path follows the name: makeEntry("a") gets "/music/a.mp3".
    e.FileName = file.empty() ? "/music/" + e.DisplayName + ".mp3" : std::move(file);
    return e;
}

// Rows named by the given names.
inline void fill(Playlist& list, const std::vector<std::string>& names) {
    for (const auto& n : names) {
        list.appendRow(makeEntry(n));
    }
}

// Rows "r0", "r1", ... "r<count-1>".
inline void fillNumbered(Playlist& list, int count) {
    for (int i = 0; i < count; ++i) {
        list.appendRow(makeEntry("r" + std::to_string(i)));
    }
}

inline std::vector<std::string> names(const Playlist& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) {
        out.push_back(list.fields(i).DisplayName);
    }
    return out;
}

inline void select(Playlist& list, const std::vector<int>& rows) {
    // Clears first, so only the listed rows end up selected.
    list.clearSelection();
    for (int r : rows) {
        list.setSelected(r, true);
    }
}

class RecordingSetObserver : public PlaylistSetObserver {
  public:
    void countTextChanged(const std::string& text) override { countTexts.push_back(text); }
    void stopRequested() override { ++stops; }
    void currentListEdited() override { ++edits; }
    std::vector<std::string> countTexts;
    int stops = 0;
    int edits = 0;
};

// A PlaylistSet with fake file information and recorded messages.
struct SetFixture {
    RowClipboard clipboard;
    FakeTrackInfo info;
    RecordingMessages messages;
    RecordingSetObserver observer;
    // Declared after the members it refers to, so they are built before the set and destroyed
    // after it.
    PlaylistSet set{clipboard, info, messages};
    SetFixture() { set.setObserver(&observer); }
};

}  // namespace noctiva::playlists::testing
