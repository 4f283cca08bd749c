#pragma once
// The command line's options for the work folder: where it is, what it may take, and jobs in
// pieces on request. They go with the window as well as with --reverse.

#include "common/work_place.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

struct WorkOptions {
    QCommandLineOption folder{"work-folder",
                              QString("Keep the work files (every picture of the segment, or of "
                                      "one piece of it) in DIR/tolvane instead of ~/.cache/"
                                      "tolvane/tmp; also set by %1.")
                                  .arg(kWorkFolderVariable),
                              "DIR"};
    QCommandLineOption limit{"work-limit",
                             "Let the work files take at most SIZE (500M, 2G, 1.5GB, 800MiB); a "
                             "segment whose pictures need more is reversed in pieces.",
                             "SIZE"};
    QCommandLineOption pieces{"in-pieces", "Reverse in pieces also where the segment's pictures "
                                           "fit in the work folder at once."};

    QList<QCommandLineOption> all() const { return {folder, limit, pieces}; }
};

// Reads the options into `place`, a relative folder from `currentFolder`; the reason when a
// value is refused.
QString read_work_options(const QCommandLineParser& parser, const WorkOptions& options,
                          const QString& currentFolder, WorkPlace& place);
