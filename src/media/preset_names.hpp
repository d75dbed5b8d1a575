#pragma once

#include <string>
#include <vector>

namespace noctiva::media {

// Replaces `names` with the names (without the dot and extension) of the files in `folder` whose
// extension is `ext` (given without its dot), letter case ignored, sorted without regard to
// case. A missing folder gives an empty list.
void ListPresetNames(const std::string& folder, const std::string& ext,
                     std::vector<std::string>& names);

}  // namespace noctiva::media
