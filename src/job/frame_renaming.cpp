#include "job/frame_renaming.h"

#include "common/workfolder.h"
#include "job/p_batchaudioc.h"
#include "job/reverse_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

RenameResult rename_into_reverse_order(const QString& folder,
                                       const std::function<void(int, int)>& progress) {
    RenameResult result;
    const QDir dir(folder);
    if (!dir.exists())
        return result;
    result.folderFound = true;
    const QStringList names =
        dir.entryList({"to*.jpg"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    result.count = int(names.size());
    const QByteArray base = QFile::encodeName(dir.absolutePath() + "/");
    int done = 0;
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 k = name.mid(2, name.size() - 6).toLongLong(&isNumber);
        if (isNumber) {
            const QByteArray from = base + QFile::encodeName(name);
            const QByteArray to =
                base + "from" + QByteArray::number(reversed_number(k, result.count)) + ".jpg";
            // rename(2) directly: one system call per frame, nothing copied.
            if (std::rename(from.constData(), to.constData()) == 0)
                ++result.renamed;
        }
        progress(++done, result.count);
    }
    return result;
}

bool Tbatchaudioc::rename_frames() {
    const RenameResult result =
        rename_into_reverse_order(work_folder(), [this](int done, int count) {
            const int position = rename_percent(done, count);
            // Repaint only when the bar moves: thousands of frames, a hundred steps.
            if (position != Percent()) {
                SetPercent(position);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    return result.folderFound;
}
