#pragma once
// The window's start: splash, title, windows, message loop.

#include <QString>

class Tmain;

// Starts the window and, once the message loop runs, loads `file` (none when empty). Returns
// the exit code.
int run_window(int argc, char** argv, const QString& file);

// Loads the file named on the command line once the message loop runs, as a dropped file is
// loaded. An empty path loads nothing.
void open_given_file(Tmain& main, const QString& path);
