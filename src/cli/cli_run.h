#pragma once
// A reverse job run from the command line: the windows that start-up builds, none of them
// shown, the controls set from the options, and the Reverse command, for each input in turn.

#include "cli/commandline.h"

// Returns the exit code: 0 when every input was reversed, 1 when one was not, 2 for outputs
// the command line cannot name, 128 + the signal when Ctrl+C or SIGTERM cancelled the run.
int run_reverse_jobs(ReverseRequest request, char* programName);
