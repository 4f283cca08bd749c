#pragma once
// What the user is told when a page cannot be shown in the web browser.

#include <QString>

// Why `xdg-open` failed, from its exit code (its manual's codes; others by number).
QString xdg_open_reason(int exitCode);
