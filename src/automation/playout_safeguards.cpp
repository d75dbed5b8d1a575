// The silence safeguard and the schedule.
#include <filesystem>
#include <system_error>

#include "automation/playout.hpp"

namespace noctiva::automation {

namespace {

// The silence safeguard's emergency playlist into Master, whichever tab is shown: the air comes
// from Master, and the reserve list the operator is working on must not be replaced by it.
// Master takes the playlist's name with its entries, so "Сохранить" can never write them over the
// file the previous running order came from. A missing file leaves Master as it is, without a
// word: the safeguard then plays Master's first entry, as the rules for a missing list say.
void LoadEmergencyPlaylist(playlists::PlaylistSet& lists, const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        return;
    }
    if (lists.loadStackIntoMaster(path)) {
        lists.fileName(playlists::ListId::Master) = path;
    }
}

}  // namespace

void Playout::SilenceStep() {
    const std::int32_t state = currentDeck_->GetState();
    const std::int32_t action =
        silence_.Step(Quiet, state == engine::kStatePlay || state == engine::kStatePause);
    if (action == 0) {
        return;
    }
    playlists::Playlist& master = Master();
    Emit(PlayoutEvent::Kind::Silence, Now(), currentDeck_, std::string());
    switch (action) {
        case 1: {
            const int n = master.size();
            const int from = lastPlayedIndex_ >= n || lastPlayedIndex_ < 0 ? -1 : lastPlayedIndex_;
            master.setHighlighted(from);
            PlayTrack(+1);
            break;
        }
        case 2:
            if (master.size() > 0) {
                master.setHighlighted(0);
                PlayTrack(0);
            }
            break;
        case 3:
            LoadEmergencyPlaylist(lists_, Quiet.QuietList);
            observer_.masterChanged();
            if (master.size() > 0) {
                master.setHighlighted(0);
                PlayTrack(0);
            }
            break;
        default:
            break;
    }
}

void Playout::ScheduleTick() {
    const std::size_t rows = TimeTable.Rows.size();
    const auto row = TimeTable.Tick(base::toLocalTime(context_.Clock().wallNow()));
    if (TimeTable.Rows.size() != rows) {
        observer_.scheduleChanged();
    }
    if (row) {
        FireScheduleRow(*row);
    }
}

void Playout::FireScheduleRow(const config::ScheduleEntry& row) {
    playlists::Playlist& master = Master();
    const int h = master.highlighted();
    const int position = h != -1 ? h + 1 : 0;
    const bool startNow = TimeTable.StartImmediately || master.empty() ||
                          currentDeck_->GetState() != engine::kStatePlay;

    // The playlist is read through the scratch list, as every playlist load is.
    const playlists::ListId shown = lists_.currentListId();
    lists_.setCurrentList(playlists::ListId::Scratch);
    lists_.LoadPlaylistIntoList(row.PlaylistPath);
    std::vector<playlists::PlaylistEntry> block = lists_.scratch().entries();
    lists_.setCurrentList(shown);
    for (auto& entry : block) {
        entry.Icon = 24;
    }
    Emit(PlayoutEvent::Kind::Schedule, Now(), currentDeck_, row.PlaylistPath);
    if (!block.empty()) {
        master.insertRows(position, std::move(block));
        master.renumber();
    }
    observer_.masterChanged();
    if (!startNow) {
        return;
    }
    if (master.highlighted() == -1) {
        if (master.empty()) {
            return;
        }
        master.selectOnly(0);
        PlayTrack(0);
    } else {
        PlayTrack(+1);
    }
}

void Playout::RemovePlayedScheduledEntries() {
    playlists::Playlist& master = Master();
    for (int i = 0; i < master.size(); ++i) {
        if (master.fields(i).Icon == 24) {
            return;
        }
    }
    const int h = master.highlighted();
    if (h != -1 && master.validIndex(h) && master.fields(h).Icon == 25) {
        scheduledBlockDone_ = true;
        return;
    }
    // The block leaves Master when the entry after it starts. That entry keeps the highlight
    // wherever it stands: usually right where the block was, but after a block that ended Master
    // with the repeat list on, it is the first entry, in front of the block.
    int lastDeleted = -1;
    for (int i = 0; i < master.size();) {
        if (master.fields(i).Icon == 25) {
            master.deleteRow(i);
            lastDeleted = i;
        } else {
            ++i;
        }
    }
    if (lastDeleted != -1) {
        if (h == -1) {
            master.setHighlighted(master.validIndex(lastDeleted) ? lastDeleted : -1);
        }
        lastPlayedIndex_ = master.highlighted();
    }
    scheduledBlockDone_ = false;
    master.renumber();
    observer_.masterChanged();
}

}  // namespace noctiva::automation
