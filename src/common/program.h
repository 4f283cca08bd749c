#pragma once
// What every window of the program shares: its title and its font.

#include "platform/widgets/fonts.h"

#include <QString>

// The caption of the messages about encoder errors and of the application.
inline const QString APP_TITLE = QStringLiteral("Tolvane");
// The version is set in one place, CMakeLists.txt's project().
inline const QString PROGRAM_VERSION = QStringLiteral(TOLVANE_VERSION);
inline const QString MAIN_CAPTION = "Tolvane V" + PROGRAM_VERSION;
