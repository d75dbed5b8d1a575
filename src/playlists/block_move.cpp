// The block move of selected rows, dragged inside a list. The view turns mouse movement into
// target rows; the rows are rearranged here in one step.
#include <vector>

#include "playlists/playlist.hpp"

namespace noctiva::playlists {

bool Playlist::moveSelectedBlock(int target) {
    // Offsets of the selected rows from the first one: the gaps between them are kept.
    std::vector<int> offsets;
    int first = -1;
    for (int i = 0; i < size(); ++i) {
        if (!slots_[static_cast<std::size_t>(i)].selected) {
            continue;
        }
        if (first < 0) {
            first = i;
        }
        offsets.push_back(i - first);
        if (static_cast<int>(offsets.size()) > kMaxBlockMoveRows) {
            return false;
        }
    }
    if (first < 0 || target == first || !validIndex(target)) {
        return false;
    }
    const int span = offsets.back() + 1;
    if (size() < span + target) {
        // The block would run past the last row: the move is abandoned.
        return false;
    }

    // The moved rows take the positions target + offset; the others fill the remaining
    // positions in their order.
    const std::size_t n = slots_.size();
    std::vector<Slot> arranged(n);
    std::vector<char> taken(n, 0);
    std::vector<int> from(n, -1);
    {
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (slots_[i].selected) {
                const auto at =
                    static_cast<std::size_t>(target) + static_cast<std::size_t>(offsets[k++]);
                arranged[at] = std::move(slots_[i]);
                taken[at] = 1;
                from[at] = static_cast<int>(i);
            }
        }
    }
    {
        std::size_t next = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (slots_[i].selected) {
                continue;  // placed above
            }
            while (taken[next]) {
                ++next;
            }
            arranged[next] = std::move(slots_[i]);
            from[next] = static_cast<int>(i);
            taken[next] = 1;
        }
    }
    slots_ = std::move(arranged);

    unsigned changes = kRows | kSelection;
    if (highlighted_ >= 0) {
        for (std::size_t i = 0; i < n; ++i) {
            if (from[i] == highlighted_) {
                if (static_cast<int>(i) != highlighted_) {
                    highlighted_ = static_cast<int>(i);
                    changes |= kHighlight;
                }
                break;
            }
        }
    }
    notify(changes);
    return true;
}

}  // namespace noctiva::playlists
