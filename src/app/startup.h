#pragma once
// The program's start: command line, splash, title, windows, message loop.

#include <QString>

class Tmain;

// Returns the exit code.
int run_tolvane(int argc, char** argv);

// Loads the file named on the command line once the message loop runs, as a dropped file is
// loaded. An empty path loads nothing.
void open_given_file(Tmain& main, const QString& path);
