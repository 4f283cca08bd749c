#pragma once
// Which picture of a run of consecutive pictures a preview shows.

#include "source/cutrange_rules.h"

#include <QVector>
#include <cstdint>

// A run: the times of pictures that follow each other in the stream with none between them,
// in order; `fromStart` when its first picture is the stream's first, `toEnd` when its last is
// the stream's last. The index of the picture a search for `wanted` finds, as the decoder's
// search finds it: the first picture from `wanted.fromUs` on or, with `wanted.last`, the last
// one up to `wanted.toUs`. -1 when the run does not tell: the picture lies outside it, or at an
// end of it where a picture beyond that end could be the one.
int picture_of_run(const QVector<int64_t>& times, bool fromStart, bool toEnd,
                   const PreviewPicture& wanted);
