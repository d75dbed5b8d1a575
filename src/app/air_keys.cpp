/*
 * Decides from the focused widget alone whether the player's one-letter keys act: typingInto
 * claims the keys for writable text edits, spin boxes and combo boxes, and airKeysReach refuses
 * those, then accepts only a focus that is one of the given air regions or lies inside one.
 */
#include "app/air_keys.hpp"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace noctiva::app {

bool typingInto(const QWidget* focus) {
    if (focus == nullptr) {
        return false;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(focus)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(focus)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(focus)) {
        return !edit->isReadOnly();
    }
    // Spin and combo boxes claim the keys even when read-only or not editable.
    return qobject_cast<const QAbstractSpinBox*>(focus) != nullptr ||
           qobject_cast<const QComboBox*>(focus) != nullptr;
}

bool airKeysReach(const QWidget* focus, std::initializer_list<const QWidget*> airRegions) {
    if (focus == nullptr || typingInto(focus)) {
        return false;
    }
    for (const QWidget* region : airRegions) {
        if (region != nullptr && (focus == region || region->isAncestorOf(focus))) {
            return true;
        }
    }
    return false;
}

}  // namespace noctiva::app
