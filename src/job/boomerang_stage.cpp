// A boomerang's own files in the work folder, made from what the extraction wrote: its sound,
// forward and back, and its images, each a second name of a renamed image, so nothing is
// extracted or copied twice.
#include "common/workfolder.h"
#include "job/boomerang_rules.h"
#include "job/reverse_job.h"
#include "platform/audio/audiofile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

bool ReverseJob::joinBoomerangSound() {
    const QString original = workFile("original.wav");
    return transform_.Join(
        original, boomerang_sound(sound_frames(original), plan_.pictures(), plan_.boomerangLoops()),
        workFile(BOOMERANG_SOUND));
}

QString ReverseJob::linkBoomerangImages() {
    const QByteArray folder = QFile::encodeName(work_folder()) + '/';
    const int64_t frames = plan_.pictures();
    const int64_t count = plan_.assembledPictures();
    for (int64_t position = 0; position < count; ++position) {
        const QByteArray image = folder + QFile::encodeName(boomerang_image(position, frames));
        const QByteArray name = folder + "loop" + QByteArray::number(position + 1) + ".jpg";
        // A file system without hard links still takes a symbolic link.
        if (::link(image.constData(), name.constData()) != 0 &&
            ::symlink(image.constData(), name.constData()) != 0)
            return QString("Tolvane could not name the boomerang's picture %1 of %2 in its work "
                           "folder %3: %4.")
                .arg(position + 1)
                .arg(count)
                .arg(work_folder(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}
