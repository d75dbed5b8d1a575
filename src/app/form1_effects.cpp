// The effects dialog opened from the equaliser tab.
#include "app/form1.hpp"

namespace noctiva::app {

void TForm1::showEffectsDialog() {
    // The dialog is being built; until then the button opens nothing.
}

}  // namespace noctiva::app
