/*
 * Lists the regular files of one folder whose extension matches `ext` with letter case ignored,
 * and returns their names without the extension, sorted case-insensitively.
 */
#include "media/preset_names.hpp"

#include <algorithm>
#include <filesystem>

#include "base/text_paths.hpp"

namespace noctiva::media {

void ListPresetNames(const std::string& folder, const std::string& ext,
                     std::vector<std::string>& names) {
    names.clear();
    // The dot is part of the match, so with `ext` "eq" a file "Warm.EQ" yields "Warm", while
    // "Warmeq" does not match.
    const std::string wanted = "." + base::foldCase(ext);
    std::error_code ec;
    // An empty folder means the current one; a missing folder sets `ec`, so the loop never runs
    // and `names` stays empty.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        // A name no longer than the extension, such as ".eq" itself, is skipped because it would
        // leave an empty name.
        if (name.size() <= wanted.size() ||
            base::foldCase(name.substr(name.size() - wanted.size())) != wanted) {
            continue;
        }
        names.push_back(name.substr(0, name.size() - wanted.size()));
    }
    // Names equal after folding are ordered by their bytes, so "Rock" comes before "rock".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = base::foldCase(a);
        const std::string fb = base::foldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
}

}  // namespace noctiva::media
