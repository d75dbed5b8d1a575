#pragma once

#include <initializer_list>

class QWidget;

namespace noctiva::app {

// Whether the one-letter air keys (P, S, N, B, R, Space, "<", ">", T, the jingle digits and
// their twins on the Russian layout) may act with `focus` holding the keyboard focus. They act
// only where the operator works the air: inside one of `airRegions` (the playlists, the on-air
// box, the transport row), and there not in an edit box one can type into. Everywhere else (the
// folder tree, the search and schedule lists, any edit box) a letter is typed, so typing a name
// to find a folder never stops the air or opens a window.
bool airKeysReach(const QWidget* focus, std::initializer_list<const QWidget*> airRegions);

// An edit box that can be written in, a spin box or a combo box: typed keys are its own.
bool typingInto(const QWidget* focus);

}  // namespace noctiva::app
