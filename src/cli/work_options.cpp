/*
 * Turns the work-folder options into a WorkPlace, resolving the folder from currentFolder and the
 * size limit through parse_byte_size; the first refused value returns its reason.
 */
#include "cli/work_options.h"

#include "job/space_rules.h"

#include <QDir>
#include <QFileInfo>

QString read_work_options(const QCommandLineParser& parser, const WorkOptions& options,
                          const QString& currentFolder, WorkPlace& place) {
    if (parser.isSet(options.folder)) {
        const QString folder = parser.value(options.folder);
        place.folder = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(folder));
        // The raw text is tested because an empty value would otherwise resolve to currentFolder
        // itself.
        if (folder.isEmpty() || !QFileInfo(place.folder).isDir())
            return QString("--work-folder takes a folder that exists, not '%1'.").arg(folder);
    }
    if (parser.isSet(options.limit)) {
        const QString text = parser.value(options.limit);
        const std::optional<int64_t> bytes = parse_byte_size(text);
        if (!bytes)
            return QString("--work-limit takes a size such as 500M, 2G, 1.5GB or 800MiB, not "
                           "'%1'.")
                .arg(text);
        place.limitBytes = *bytes;
    }
    // A plain flag: false when absent.
    place.alwaysInPieces = parser.isSet(options.pieces);
    return {};
}
