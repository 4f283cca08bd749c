/*
 * Hands start_folder the user's Videos folder, the home folder, and a test that a path is an
 * existing folder.
 */
#include "app/dialog_folder.h"

#include "app/start_folder_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString dialog_start_folder(const QStringList& files) {
    return start_folder(files, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                        QDir::homePath(),
                        [](const QString& folder) { return QFileInfo(folder).isDir(); });
}
