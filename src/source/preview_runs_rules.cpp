#include "source/preview_runs_rules.h"

#include <algorithm>

int picture_of_run(const QVector<int64_t>& times, bool fromStart, bool toEnd,
                   const PreviewPicture& wanted) {
    if (times.isEmpty())
        return -1;
    const auto n = int(times.size());
    if (!wanted.last) {
        const auto at = std::lower_bound(times.begin(), times.end(), wanted.fromUs);
        const int i = int(at - times.begin());
        // Before the first picture may lie others, unless it is the stream's first.
        if (i == n || (i == 0 && !fromStart))
            return -1;
        return i;
    }
    const auto after = std::upper_bound(times.begin(), times.end(), wanted.toUs);
    const int i = int(after - times.begin()) - 1;
    if (i < 0)
        // Every picture lies after the span: the stream's first is shown all the same.
        return fromStart ? 0 : -1;
    // After the last picture may lie others up to the span's end, unless it is the stream's last.
    if (i == n - 1 && !toEnd)
        return -1;
    return i;
}
