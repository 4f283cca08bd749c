#pragma once
// Reading animated pictures where FFmpeg does not: how often a GIF or WebP file loops, and the
// frames of an animated WebP file, which FFmpeg 5.1 cannot read. An animated WebP file holds a
// picture that does not change as the frame before, shown longer, so its frames are counted in
// pictures by their times.

#include <QByteArray>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

namespace animation_file {

// The loop count a GIF stores in its NETSCAPE2.0 block before its first picture: 0 for
// forever, n for n more times; none when it stores none (it plays once) or `head`, the file's
// beginning, is not a GIF's.
std::optional<int> gif_loop_count(const QByteArray& head);

// True when `head`, the file's first 12 bytes or more, begins a WebP file.
bool is_webp(const QByteArray& head);

struct WebpAnimation {
    QByteArray problem;            // why it is not a readable animation; empty when it is
    std::optional<int> loopCount;  // 0: forever
    int width = 0, height = 0;     // of the canvas
    QVector<int64_t> frameTimesUs; // each frame's time on screen
};
// Reads a WebP file of `size` bytes through `read(offset, length)`, which gives up to `length`
// bytes from `offset`: its chunks are walked, and only their beginnings read.
WebpAnimation read_webp(const std::function<QByteArray(int64_t, int64_t)>& read, int64_t size);

// How many pictures of `pictureUs` each the frames show: a frame shown for several pictures'
// time counts them all, every frame at least one. The frames' count when `pictureUs` is 0.
int64_t pictures_shown(const QVector<int64_t>& frameTimesUs, int64_t pictureUs);

} // namespace animation_file
