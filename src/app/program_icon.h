#pragma once
// The program's icon, drawn from the same picture that is installed in the desktop's icon theme.

#include <QIcon>

QIcon program_icon();
