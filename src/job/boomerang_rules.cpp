/*
 * Counts and orders a boomerang's pictures and sound pieces. Output positions fold back and forth
 * over a period of 2N - 2 pictures, and sound pieces start at picture starts rounded by
 * round_even_extended.
 */
#include "job/boomerang_rules.h"

#include "common/helpers_rules.h"

int64_t boomerang_pictures(int64_t frames, int loops) {
    if (frames <= 0)
        return 0;
    if (loops <= 0)
        return frames;
    // With N = 5 and two loops: 2 x 8 + 1 = 17, which is 4N - 3.
    return loops * (2 * frames - 2) + 1;
}

int64_t boomerang_frame(int64_t position, int64_t frames) {
    const int64_t period = 2 * frames - 2;
    // A one-picture segment has period 0 and always shows picture 0.
    if (period <= 0)
        return 0;
    const int64_t at = position % period;
    // N = 5, period 8: positions 5, 6, 7 show pictures 3, 2, 1, and position 8 shows 0 again.
    return at < frames ? at : period - at;
}

QString boomerang_image(int64_t position, int64_t frames) {
    return QStringLiteral("from%1.jpg").arg(frames - boomerang_frame(position, frames));
}

QVector<SoundPiece> boomerang_sound(int64_t samples, int64_t frames, int loops) {
    QVector<SoundPiece> pieces;
    if (samples <= 0 || frames <= 0 || loops <= 0)
        return pieces;
    const auto start_of = [&](int64_t frame) {
        return round_even_extended(static_cast<long double>(samples) * frame / frames);
    };
    const auto add = [&pieces](int64_t first, int64_t end, bool reversed) {
        if (end > first)
            pieces.append({first, end - first, reversed});
    };
    for (int loop = 0; loop < loops; ++loop) {
        // Later loops start forward at picture 1's sound, because picture 0 ended the loop before.
        add(loop == 0 ? 0 : start_of(1), samples, false);
        add(0, start_of(frames - 1), true);
    }
    return pieces;
}
