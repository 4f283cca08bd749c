#pragma once
// Where the help page of a program in a given folder is, wherever that program was installed.

#include <QString>
#include <QStringList>

// The places looked at, in order: an installed copy's <prefix>/share/tolvane/help.html beside
// its <prefix>/bin, then the build folder's docs/help.html beside the program there.
QStringList help_page_places(const QString& programFolder);
// The first of those places that holds a file; empty when none does.
QString find_help_page(const QString& programFolder);
// The message shown when no place holds the page.
QString missing_help_page_text(const QString& programFolder);
