#pragma once
// Where a source's pictures lie in time, read from the file itself rather than from what its
// header claims, and where the `ffmpeg` program may seek in it without losing a picture.
// Each call opens the file anew, the way the `ffmpeg` program does, so nothing here moves the
// decoder that serves the previews.

#include <QString>
#include <cstdint>

namespace ffsourcetiming {

struct VideoTiming {
    // The first picture's time in the file's own clock, microseconds, and in the stream's time
    // base: the first one that decodes, for a file cut inside a group of pictures begins with
    // pictures that refer to others it does not hold, and FFmpeg leaves those out.
    int64_t start = 0;
    int64_t startTicks = 0;
    int64_t span = -1; // from the first picture to the end of the last one; -1 when unknown
    // Whether the file gives its pictures times of their own. Raw streams (MPEG video, H.264)
    // only give their order: FFmpeg makes times up for them that are not even evenly spaced,
    // so their pictures are counted instead, from 0 at the stream's frame rate.
    bool ownTimes = true;
};

// The timing of video stream `stream` of `path`. The end is read from the last packets of
// the file; a file whose duration is only a guess from its bit rate or that has none is read
// to its end, without decoding.
bool measure(const QString& path, int stream, VideoTiming& timing);

// The input seek, microseconds after the file's start (FFmpeg's "-ss" on the input), from
// which the `ffmpeg` program decodes every picture from `pictureUs` (in the file's own clock)
// on; 0 when it must decode from the beginning. It repeats the program's seek and accepts it
// only when the first key frame after it comes no later than `pictureUs`: demuxers that seek
// by timestamps read from the file (MPEG-PS, MPEG-TS) can land after the key frame they were
// asked for, and a file without an index (FLV written by FFmpeg) can refuse to seek at all.
// A stream without times of its own is always decoded from the beginning.
int64_t input_seek_before(const QString& path, int stream, int64_t pictureUs);

} // namespace ffsourcetiming
