/*
 * Finds the help page relative to the program's folder, trying the installed place before the
 * build folder's. For example, /usr/bin gives /usr/share/tolvane/help.html first. The missing-page
 * message names only that installed place.
 */
#include "app/help_page.h"

#include <QDir>
#include <QFileInfo>

QStringList help_page_places(const QString& programFolder) {
    const QDir folder(programFolder);
    return {QDir::cleanPath(folder.filePath("../share/tolvane/help.html")),
            QDir::cleanPath(folder.filePath("docs/help.html"))};
}

QString find_help_page(const QString& programFolder) {
    for (const QString& place : help_page_places(programFolder))
        if (QFileInfo(place).isFile())
            return place;
    return {};
}

QString missing_help_page_text(const QString& programFolder) {
    return "The help page cannot be found: it belongs at " +
           help_page_places(programFolder).front() + ". Please reinstall Tolvane.";
}
