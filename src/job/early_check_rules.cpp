/*
 * Rules without file access behind the early checks: whether a segment is too short, whether a
 * crop rectangle and its format-sized cut fit the frame, which listed entry a name leads to, and
 * which errno values mean a refused name.
 */
#include "job/early_check_rules.h"

#include <algorithm>
#include <cerrno>

bool segment_is_empty(const Segment& s) {
    return s.lengthUs < 1000;
}

bool crop_inside_frame(const CropEdges& crop, int width, int height) {
    // Right and bottom are inclusive, so they must stay below the size. A 1920-wide frame takes
    // right up to 1919.
    return crop.left >= 0 && crop.top >= 0 && crop.left <= crop.right && crop.top <= crop.bottom &&
           crop.right < width && crop.bottom < height;
}

QString crop_cut_problem(const CropCut& cut, const CropEdges& area, int width, int height) {
    const QString drawn = QStringLiteral("The cropping area from (%1, %2) to (%3, %4)")
                              .arg(area.left)
                              .arg(area.top)
                              .arg(area.right)
                              .arg(area.bottom);
    // A cut with zero or negative width or height is reported before any bounds test.
    if (cut.width <= 0 || cut.height <= 0)
        return drawn + QStringLiteral(" leaves no picture: the reversed video would be %1 x %2 "
                                      "pixels. Please set a larger cropping area.")
                           .arg(cut.width)
                           .arg(cut.height);
    // The sums are taken in 64 bits, so a large x plus width cannot overflow. For example, x 1900
    // and width 32 on a 1920-wide frame reach 1932 and fail.
    if (int64_t(cut.x) + cut.width <= width && int64_t(cut.y) + cut.height <= height)
        return {};
    return drawn + QStringLiteral(" becomes %1 x %2 pixels, the nearest size the reversed "
                                  "video's format takes, and from (%3, %4) that reaches past the "
                                  "video's %5 x %6 picture. Please set the cropping area again, "
                                  "further from the picture's right and bottom edges.")
                       .arg(cut.width)
                       .arg(cut.height)
                       .arg(cut.x)
                       .arg(cut.y)
                       .arg(width)
                       .arg(height);
}

QByteArray listed_entry(const QByteArray& name, const std::vector<QByteArray>& entries) {
    // An exact byte match wins, even when other entries differ from it only in case.
    if (std::find(entries.begin(), entries.end(), name) != entries.end())
        return name;
    const QString text = QString::fromUtf8(name);
    QByteArray found;
    for (const QByteArray& entry : entries) {
        // Names are compared after decoding as UTF-8, with Qt's case-insensitive comparison, so
        // letters beyond ASCII match too.
        if (QString::fromUtf8(entry).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        // A second entry that matches in any case makes the name ambiguous, and the result is
        // empty.
        if (!found.isEmpty())
            return {};
        found = entry;
    }
    return found;
}

bool name_refused(int error) {
    // Any other error falls to the caller's general message about the folder or the disk.
    return error == EINVAL || error == EPERM || error == EILSEQ || error == ENAMETOOLONG;
}
