/*
 * Ties the loudness library to the audio context and the watched playlists. The constructor loads
 * the cache and makes the library the context's loudness source. Each watched list then reports
 * row changes here, and each change requests a measurement of every path in that list. The
 * destructor undoes this in order: it unhooks the context first, then detaches from each list, and
 * saves the cache last.
 */
#include "app/loudness_watch.hpp"

#include <cstdio>

#include "base/user_messages.hpp"
#include "config/loudness_cache.hpp"
#include "engine/audio_context.hpp"

namespace noctiva::app {

LoudnessWatch::LoudnessWatch(const std::string& dataFolder, engine::AudioContext& context,
                             base::UserMessages& messages)
    : context_(context),
      messages_(messages),
      library_(config::loudnessCachePath(dataFolder), engine::LoudnessLibrary::Mode::Background) {
    if (const std::string damaged = library_.Load(); !damaged.empty()) {
        messages_.showMessage(damaged, "Громкость", base::MessageIcon::Warning);
    }
    context_.SetLoudnessSource(&library_);
}

LoudnessWatch::~LoudnessWatch() {
    context_.SetLoudnessSource(nullptr);
    for (playlists::Playlist* list : lists_) {
        list->removeObserver(this);
    }
    // Only a cache: a failed write costs measuring again next time, so it is no reason to
    // hold the operator up while the program closes.
    if (const std::string failed = library_.Save(); !failed.empty()) {
        std::fprintf(stderr, "noctiva: cannot write '%s' (%s)\n", library_.CacheFile().c_str(),
                     failed.c_str());
    }
}

void LoudnessWatch::watch(playlists::Playlist& list) {
    list.addObserver(this);
    lists_.push_back(&list);
    // Rows already in the list when watching starts are requested at once, not only rows added
    // later.
    rowsChanged(list);
}

void LoudnessWatch::rowsChanged(const playlists::Playlist& list) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        paths.push_back(list.fields(i).FileName);
    }
    library_.Request(paths);
}

}  // namespace noctiva::app
