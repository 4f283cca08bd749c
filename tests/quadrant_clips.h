#pragma once
// Clips of any frame size whose every frame shows four grey quadrants, and a check that a
// converted picture shows them where they belong.

#include "fixtures.h"

#include <QImage>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quadrants {

// Luma 40, 90 (right), 140 (below) and 190 (below right), as full-range grey:
// (luma - 16) * 255 / 219. None is black, so black margins around a picture show.
constexpr int kGrey[2][2] = {{28, 86}, {144, 203}};

struct ClipSize {
    const char* name;
    QSize size;
    int frames;
    // Odd sizes need a codec that takes them; H.264 in 4:2:0 takes only even ones.
    bool odd;
};

// The frame sizes every picture path is tried with: tiny, odd, portrait, and up to 4K.
inline const ClipSize kSizes[] = {
    {"2x2", {2, 2}, 6, true},
    {"16x16", {16, 16}, 6, false},
    {"321x241", {321, 241}, 6, true},
    {"599x339", {599, 339}, 6, true},
    {"600x340", {600, 340}, 6, false},
    {"1080x1920", {1080, 1920}, 4, false},
    {"1920x1080", {1920, 1080}, 4, false},
    {"3840x2160", {3840, 2160}, 3, false},
};

// Writes the clip into `folder`: MPEG-4 in AVI for odd sizes, H.264 in MP4 otherwise.
inline QString make_clip(const QString& folder, const ClipSize& clip) {
    const QString path =
        QString("%1/%2 quadrants.%3").arg(folder, clip.name, clip.odd ? "avi" : "mp4");
    // The colour source would round an odd size to even in 4:2:0; 4:4:4 keeps it.
    const QString source = QString("color=c=black:s=%1x%2:r=25:d=%3,format=yuv444p,"
                                   "geq=lum='40+50*gte(X,W/2)+100*gte(Y,H/2)':cb=128:cr=128")
                               .arg(clip.size.width())
                               .arg(clip.size.height())
                               .arg(clip.frames / 25.0);
    const QStringList codec = clip.odd ? QStringList{"-c:v", "mpeg4", "-q:v", "2"}
                                       : QStringList{"-c:v", "libx264", "-qp", "8"};
    fixtures::run_ffmpeg(QStringList{"-f", "lavfi", "-i", source, "-pix_fmt", "yuv420p"} + codec +
                         QStringList{path});
    return path;
}

// Clips whose pictures are stored turned, with a display matrix that turns them back: as
// displayed, every frame shows the quadrants the right way up. `degrees` is the
// counter-clockwise turn the file asks for, as FFmpeg reports it; a phone held upright
// records landscape pictures with 90 or 270.
struct TurnedClip {
    const char* name;
    QSize shown; // the displayed size
    int degrees;
};

inline const TurnedClip kTurned[] = {
    {"1080x1920 turned 90", {1080, 1920}, 90},
    {"180x320 turned 270", {180, 320}, 270},
    {"320x180 turned 180", {320, 180}, 180},
};

// Writes the clip into `folder` as H.264 in MP4.
inline QString make_turned_clip(const QString& folder, const TurnedClip& clip) {
    const QString stored = QString("%1/%2 stored.mp4").arg(folder, clip.name);
    const QString path = QString("%1/%2.mp4").arg(folder, clip.name);
    // The opposite of the turn the display matrix asks for.
    const QString unturn = clip.degrees == 90    ? "transpose=clock"
                           : clip.degrees == 270 ? "transpose=cclock"
                                                 : "hflip,vflip";
    const QString source = QString("color=c=black:s=%1x%2:r=25:d=0.16,format=yuv444p,"
                                   "geq=lum='40+50*gte(X,W/2)+100*gte(Y,H/2)':cb=128:cr=128,%3")
                               .arg(clip.shown.width())
                               .arg(clip.shown.height())
                               .arg(unturn);
    fixtures::run_ffmpeg({"-f", "lavfi", "-i", source, "-pix_fmt", "yuv420p", "-c:v", "libx264",
                          "-qp", "8", stored});
    // A stream copy writes the turn into the MP4 track's display matrix.
    fixtures::run_ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v",
                          QString("rotate=%1").arg(clip.degrees), path});
    return path;
}

// The first pixel away from the quadrant borders whose colour is not its quadrant's grey, or
// which is not opaque, described; empty when there is none. `frame` is the size of the frame
// the picture was converted from, when that was another. Borders are left out by a tenth of
// the picture on each side, where a lossy codec and scaling blur them, or by a little more
// than the half frame pixel an enlargement blends across, if that is wider. Large pictures are
// sampled on a grid of at most about 400 x 400 points.
inline QString mismatch(const QImage& image, QSize frame = {}) {
    constexpr int tolerance = 12;
    if (image.isNull())
        return "no picture";
    const int w = image.width(), h = image.height();
    if (frame.isEmpty())
        frame = image.size();
    const double bandX = std::max(0.1, 0.6 / frame.width()),
                 bandY = std::max(0.1, 0.6 / frame.height());
    const int stepX = std::max(1, w / 397), stepY = std::max(1, h / 397);
    for (int y = 0; y < h; y += stepY) {
        const double fy = (y + 0.5) / h;
        if (std::abs(fy - 0.5) < bandY)
            continue;
        for (int x = 0; x < w; x += stepX) {
            const double fx = (x + 0.5) / w;
            if (std::abs(fx - 0.5) < bandX)
                continue;
            const int grey = kGrey[fy > 0.5][fx > 0.5];
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) != 255 || std::abs(qRed(p) - grey) > tolerance ||
                std::abs(qGreen(p) - grey) > tolerance || std::abs(qBlue(p) - grey) > tolerance)
                return QString("%1x%2 picture: pixel (%3, %4) is #%5, not grey %6")
                    .arg(w)
                    .arg(h)
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(grey);
        }
    }
    return {};
}

} // namespace quadrants
