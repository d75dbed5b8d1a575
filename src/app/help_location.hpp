#pragma once

#include <QString>

namespace noctiva::app {

// The folder of the operator's guide for a program in programDir: help/ beside the program (the
// build tree), else the installed data folder (bin/../share/noctiva/help). When neither holds the
// guide, the folder beside the program, so that the message names a definite place.
QString findHelpFolder(const QString& programDir);

}  // namespace noctiva::app
