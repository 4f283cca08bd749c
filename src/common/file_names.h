#pragma once
// Files whose names are not valid UTF-8, as the command line can name them. The program holds
// paths as text (file_name_rules.h gives such a name a text that keeps its bytes); a text with
// such bytes cannot be opened by the toolkit, FFmpeg or the ffmpeg program, so the file gets an
// alias: a symlink with a readable name in this copy's folder of names, leading to the file
// system's own bytes. The job works on the alias; what is created under a name (the output,
// renamed into place) is created under the bytes the alias stands for.

#include <QByteArray>
#include <QString>

// A path the program can open for `name`: `name` itself when its bytes are valid UTF-8,
// otherwise an alias. When no alias can be made, the text with U+FFFD in place of the bytes.
QString usable_path(const QString& name);
// The file system's bytes of a path the program uses: an alias, or a path below one, gives the
// path it stands for.
QByteArray file_system_bytes(const QString& path);
// `name` as the file system has it, in the text of file_name_rules.h.
QString original_name(const QString& path);
// The folder a usable path's file lies in, as a usable path: for an alias, the folder of the
// file it stands for, not the folder of names.
QString holding_folder(const QString& path);
// A folder that holds an alias stands for the folder of the file it leads to; any other folder
// stands for itself.
QString real_folder(const QString& folder);
// `text` for a terminal or a log: each alias in it replaced by the path it stands for, in the
// file system's bytes.
QByteArray shown_bytes(const QString& text);
