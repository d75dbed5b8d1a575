// Loudness levelling in the window: the measurements of the lists' tracks, made in the
// background as rows are added, for the decks to level each track when it starts.
#include "app/form1.hpp"
#include "app/loudness_watch.hpp"

namespace noctiva::app {

void TForm1::connectLoudness() {
    loudness_ = std::make_unique<LoudnessWatch>(dataFolder_, context_, *boxes_);
    loudness_->watch(lists_.master());
    loudness_->watch(lists_.slave());
}

}  // namespace noctiva::app
