/*
 * Builds the texts a failed job shows. It detects a full disk from either FFmpeg's English wording
 * or the system's own text for ENOSPC, and names the full disk and folder. It also puts the chosen
 * output name back where a message quotes the hidden name the assembly writes under.
 */
#include "job/failure_rules.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

bool says_disk_full(const QString& error) {
    // FFmpeg runs without a locale and speaks English; the program's own libraries use the
    // user's language.
    static const QString local = QString::fromLocal8Bit(std::strerror(ENOSPC));
    return error.contains("No space left on device", Qt::CaseInsensitive) ||
           error.contains(local, Qt::CaseInsensitive);
}

QString disk_full_message(const QString& mountPoint, const QString& folder) {
    return "The disk " + mountPoint + " is full: Tolvane could not write to " + folder +
           ". Free some space there and reverse again.";
}

QString with_chosen_name(QString text, const QString& writingPath, const QString& chosenPath) {
    // With no writing path there is nothing to swap, and the text is returned unchanged.
    if (writingPath.isEmpty())
        return text;
    // The full path goes first, then the bare file name, so a message quoting either form shows
    // the chosen name: writing "/v/x.part.mp4" for "/v/x.mp4" turns "/v/x.part.mp4" into
    // "/v/x.mp4" and a lone "x.part.mp4" into "x.mp4".
    text.replace(writingPath, chosenPath);
    return text.replace(QFileInfo(writingPath).fileName(), QFileInfo(chosenPath).fileName());
}

QString not_saved_message(const QString& chosenPath, const QString& why, bool existed) {
    return "The reversed video could not be saved as " + chosenPath + ": " + why + ". " +
           (existed ? "The existing " + chosenPath + " is unchanged." : "Nothing was written.");
}
