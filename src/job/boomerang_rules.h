#pragma once
// A boomerang: the segment forward, then backward, as one output, from the one set of images
// the extraction writes. Each turn shows its picture once: at the end of the segment, and,
// when the boomerang is played more than once, at its start between two loops. So one loop of
// a segment of N pictures shows 0 .. N-1, N-2 .. 0 (2N - 1 pictures), two loops
// 0 .. N-1 .. 0 .. N-1 .. 0 (4N - 3), and the sound follows the pictures: forward under the
// pictures going forward, reversed under those going back.

#include "platform/audio/audiofile.h"

#include <QString>
#include <QVector>
#include <cstdint>

// The most loops a boomerang may play, in the window and on the command line.
inline constexpr int BOOMERANG_LOOPS_MAX = 100;

// How many pictures the output shows for a segment of `frames` pictures played as `loops`
// boomerang loops; `loops` 0 (no boomerang) gives `frames`, the reversed segment.
int64_t boomerang_pictures(int64_t frames, int loops);

// Which picture of the segment, 0 for the first, the boomerang shows at `position` (0 first).
int64_t boomerang_frame(int64_t position, int64_t frames);

// The name of the work image the boomerang shows at `position` (0 first), given the images
// renamed into reverse order, "from1.jpg" the segment's last picture: "from<frames - frame>.jpg".
QString boomerang_image(int64_t position, int64_t frames);
// The boomerang's images as the assembly reads them: "loop1.jpg", "loop2.jpg", ...
inline constexpr const char* BOOMERANG_IMAGES = "loop%d.jpg";
// The boomerang's sound, written by the job from "original.wav".
inline constexpr const char* BOOMERANG_SOUND = "boomerang.wav";

// The pieces of the boomerang's sound, from the segment's sound of `samples` sample frames
// under its `frames` pictures: picture k's sound starts at sample round(samples * k / frames).
// Each loop goes forward and then back, and leaves out the sound of the picture its turn does
// not show again: the last picture's on the way back, the first one's on the way forward after
// the first loop. Pieces of no samples are left out.
QVector<SoundPiece> boomerang_sound(int64_t samples, int64_t frames, int loops);
