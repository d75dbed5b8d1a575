#pragma once

#include <QFont>

#include "config/profile.hpp"

namespace noctiva::app {

// A font as the profile stores it: family, point size and the style bits (2 bold, 4 italic,
// 8 underline, 16 strike-out) applied over `base`; an empty family keeps the base font.
QFont fontFromSettings(const config::FontSettings& stored, const QFont& base);
// The profile's values of a font; the colour is kept from `keep`.
config::FontSettings settingsFromFont(const QFont& font, const config::FontSettings& keep);

}  // namespace noctiva::app
