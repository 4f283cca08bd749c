/*
 * Reverses the order of the extracted images by renaming each to*.jpg in the folder to a from*.jpg
 * with its mirrored number, calling back after each name. It also removes the from*.jpg images
 * once a piece is done. N is the number of to*.jpg files the listing finds, not the highest number
 * among them.
 */
#include "job/frame_renaming.h"

#include "job/reverse_rules.h"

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
    // The names are encoded for the file system once, since std::rename takes native byte strings.
    const QByteArray base = QFile::encodeName(dir.absolutePath() + "/");
    int done = 0;
    for (const QString& name : names) {
        bool isNumber = false;
        // Strips the two-letter "to" and the four-letter ".jpg": "to17.jpg" has size 8, so mid(2,
        // 2) is "17". A name whose middle is not a number is counted and reported but not renamed.
        const qint64 k = name.mid(2, name.size() - 6).toLongLong(&isNumber);
        if (isNumber) {
            const QByteArray from = base + QFile::encodeName(name);
            // With 100 images, to1.jpg becomes from100.jpg and to100.jpg becomes from1.jpg.
            const QByteArray to =
                base + "from" + QByteArray::number(reversed_number(k, result.count)) + ".jpg";
            // rename(2) directly: one system call per frame, nothing copied.
            if (std::rename(from.constData(), to.constData()) == 0)
                ++result.renamed;
        }
        // Called for every listed name, renamed or not, so `done` reaches `count`.
        progress(++done, result.count);
    }
    return result;
}

void remove_reversed_images(const QString& folder) {
    QDir dir(folder);
    for (const QString& name :
         dir.entryList({"from*.jpg"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        dir.remove(name);
}
