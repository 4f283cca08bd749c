/*
 * Chooses the folder a file dialog opens in: the folder of the first non-blank file name whose
 * folder exists, else the videos folder, else home. The caller supplies isFolder, so the rule
 * itself touches no file system. For example, files {"", "/v/a.mp4"} give "/v" when isFolder("/v")
 * holds.
 */
#include "app/start_folder_rules.h"

#include <QFileInfo>

QString start_folder(const QStringList& files, const QString& videos, const QString& home,
                     const std::function<bool(const QString&)>& isFolder) {
    for (const QString& file : files) {
        if (file.trimmed().isEmpty())
            continue;
        // absolutePath resolves a relative name against the current folder before the test.
        if (const QString folder = QFileInfo(file).absolutePath(); isFolder(folder))
            return folder;
    }
    return !videos.isEmpty() && isFolder(videos) ? videos : home;
}
