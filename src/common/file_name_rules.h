#pragma once
// File names on Linux are bytes; the toolkit holds them as text and turns the bytes of a name
// that is not valid UTF-8 into U+FFFD, which names another file. These rules carry such a name
// through text without loss: each byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte, which no valid UTF-8 yields, and turns back into the same byte.

#include <QByteArray>
#include <QString>

// The text of a file name or path as the file system gives it.
QString name_from_bytes(const QByteArray& bytes);
// The file system's bytes of a text that name_from_bytes made, or of any other text (as UTF-8).
QByteArray bytes_of_name(const QString& name);
// True when the bytes are valid UTF-8, so the toolkit opens them by their text.
bool is_text_name(const QByteArray& bytes);
