#pragma once
// Rules of the reverse job: the save dialog, the extraction options, progress figures and
// frame renaming.

#include "settings/picture_rules.h"
#include "source/loading_rules.h"
#include "source/segment_rules.h"

#include <QString>
#include <QVector>
#include <cstdint>

struct SaveDialogSetup {
    QString filter;     // "*.MPG|*.mpg|*.AVI|*.avi|..."
    QString defaultExt; // "mpg", or the source's own extension in its own case
};
// `sourcePath` is the loaded source; `startAtMinimum` when the start slider is at its minimum.
SaveDialogSetup save_dialog_setup(const QString& sourcePath, bool startAtMinimum);

// FFmpeg's time syntax to the microsecond: "00:00:01.500000", "-00:00:00.010000".
QString precise_time_text(int64_t us);

// What the extraction needs to know of the loaded source.
struct ExtractionFacts {
    FrameRate rate;             // the job's one frame rate
    int64_t firstPictureUs = 0; // the first picture's time in the file's own clock
    int32_t sampleRate = 0;     // of the sound stream taken
    bool ownTimes = true;       // false: a raw stream, whose pictures are counted instead
    int videoStream = -1;       // the streams taken, by their index in the file
    int soundStream = -1;
};

// The segment as the extraction writes it. Times are in the file's own clock, which the
// `ffmpeg` program keeps with -copyts, so the pictures and the sound are cut at the same
// instants whatever time the file starts at and whichever of its streams starts first.
struct Extraction {
    bool countPictures = false; // the pictures are timed by their count at the rate
    int64_t originUs = 0;       // the source's first picture, in the file's own clock
    int64_t firstFrame = 0;     // the segment's first frame on the rate's grid from there
    int64_t seekUs = 0;         // input seek after the file's start; 0: none
    int64_t trimUs = 0;         // the pictures are written from here on (output -ss)
    int64_t frames = 0;         // that many, one every 1/rate seconds
    FrameRate rate;
    int32_t sampleRate = 0;
    int64_t soundFirstSample = 0; // the sound starts at this sample of the file's own clock
    int64_t soundLengthUs = 0;    // and lasts as long as the pictures
    int videoStream = -1, soundStream = -1;
};

// The segment's frames as the extraction writes them; `seekUs` comes from the decoder's
// InputSeekBefore.
Extraction extraction_of(const Segment& s, const ExtractionFacts& facts, int64_t seekUs);

// " -ss 00:00:12.000000", nothing to decode from the beginning, or " -r 25/1" to count the
// pictures of a raw stream from the beginning.
QString frames_input_options(const Extraction& e);
// " -map 0:0 -copyts -ss 00:00:13.990000 -frames:v 100 -fps_mode cfr -r 25/1 -y -q:v 0 -f
// image2": the pictures of the chosen stream alone, one for every 1/rate seconds, repeating a
// picture where the source leaves a gap.
QString frames_output_options(const Extraction& e);
// " -y -q:v 0 -f image2": how the extraction writes each picture.
QString picture_output_options();
// " -copyts -map 0:1 -t 00:00:04.000000 -y -q:a 0 -af aresample=48000:async=1:first_pts=
// 672000,apad,asetpts=N/SR/TB": the chosen sound stream from the first picture's instant for
// the pictures' length, silent where the source has no sound.
QString sound_output_options(const Extraction& e);
// The filters that make the frames' pictures fit to be JPEG work images, as " -vf ...", or
// empty: interlaced frames are deinterlaced into one picture each, HDR pictures tone-mapped to
// SDR BT.709, RGB pictures converted to BT.709 YUV. Other pictures keep their own YUV values.
QString frames_picture_options(const PictureFacts& picture);

// round(current * 100 / total), 0 when total is 0.
int32_t task_percent(int64_t currentUs, int64_t totalUs);
// round(sum / count), 0 when count is 0.
int32_t average_percent(const QVector<int32_t>& percents);

// The new number of image k of n: n - k + 1.
inline int64_t reversed_number(int64_t k, int64_t n) {
    return n - k + 1;
}
// The bar after `done` of `total` renames: round(100 * (done / total)), 0 when total is 0.
int32_t rename_percent(int64_t done, int64_t total);
