#pragma once
// The command line's files by the file system's own bytes: the arguments are read with
// name_from_bytes (file_name_rules.h), and the files whose names are not UTF-8 get the aliases
// of file_names.h before the job opens them.

#include "cli/commandline.h"

#include <QString>
#include <QStringList>

// The program's arguments, each keeping the bytes it was given in.
QStringList arguments_of(int argc, char** argv);
// The current folder, keeping its bytes.
QString current_folder();
// The request with inputs, the sound file and an output folder as paths the job can open. An
// output file keeps its text: its name is settled when the save dialog is answered.
ReverseRequest with_usable_paths(ReverseRequest request);
// Adds the inputs listed in the file `request.inputsFrom` ("-": standard input), one a line,
// relative ones taken from `currentFolder`, as paths the job can open. The reason when the list
// cannot be read or no input is left; empty otherwise.
QString add_listed_inputs(ReverseRequest& request, const QString& currentFolder);
