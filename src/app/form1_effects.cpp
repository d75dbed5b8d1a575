// The effects dialog opened from the equaliser tab.
#include "app/form1.hpp"
#include "app/fx_dialog.hpp"

namespace noctiva::app {

void TForm1::showEffectsDialog() {
    // Each click opens a dialog of its own, freed when it closes (the window's widget tree owns
    // it until then).
    auto* dialog = new TFXFrm(*playout_, presets_, *boxes_, this);
    // Dialogs open side by side show the same settings: a change made in one is shown by the
    // others, so that a stale control there cannot quietly undo it at its next move.
    connect(dialog, &TFXFrm::settingsChanged, this, [this, dialog] {
        for (TFXFrm* other : findChildren<TFXFrm*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != dialog && other->isVisible()) {
                other->FormShow();
            }
        }
    });
    dialog->show();
    playout_->ApplyAdditionalEffects();
}

}  // namespace noctiva::app
