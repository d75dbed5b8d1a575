/*
 * Converts between the profile's font record and a QFont, using the bit values 2, 4, 8 and 16 for
 * bold, italic, underline and strike-out. For example, Style 6 gives a bold italic font, and a
 * bold italic font gives back 6.
 */
#include "app/font_settings.hpp"

namespace noctiva::app {

QFont fontFromSettings(const config::FontSettings& stored, const QFont& base) {
    QFont font = base;
    if (stored.Name.empty()) {
        return font;
    }
    font.setFamily(QString::fromStdString(stored.Name));
    // A size of 0 or less keeps the base font's point size.
    if (stored.Size > 0) {
        font.setPointSize(stored.Size);
    }
    font.setBold((stored.Style & 2) != 0);
    font.setItalic((stored.Style & 4) != 0);
    font.setUnderline((stored.Style & 8) != 0);
    font.setStrikeOut((stored.Style & 16) != 0);
    return font;
}

config::FontSettings settingsFromFont(const QFont& font, const config::FontSettings& keep) {
    config::FontSettings out = keep;
    out.Name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels, and that value is stored as it is.
    out.Size = font.pointSize();
    out.Style = (font.bold() ? 2 : 0) | (font.italic() ? 4 : 0) | (font.underline() ? 8 : 0) |
                (font.strikeOut() ? 16 : 0);
    return out;
}

}  // namespace noctiva::app
