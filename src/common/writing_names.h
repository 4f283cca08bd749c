#pragma once
// The hidden names under which a job writes its output beside the chosen file, until the
// output is checked and renamed over the chosen name.

#include <QString>

// The hidden name for `output` with the given token: ".tolvane-" + token + the output's
// extension (FFmpeg picks the container by it), in the output's folder. Its length does not
// depend on the output's name, so every name the folder takes leaves room for it.
QString writing_name(const QString& output, const QString& token);
// writing_name with a random token of 8 letters and digits, naming no existing file.
QString new_writing_path(const QString& output);
// True for a file name that new_writing_path makes.
bool is_writing_name(const QString& fileName);
// A job in pieces writes its pieces beside its hidden output, named after it:
// ".tolvane-token.mp4.piece3.nut", with their list ".tolvane-token.mp4.pieces.txt". True for
// such a name of the hidden output `writingName`.
bool is_piece_name(const QString& fileName, const QString& writingName);
