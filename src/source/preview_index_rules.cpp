/*
 * Computes, from the held spans and the pictures the previews show, where the index decodes next.
 * Each focus yields up to two places. Places that share a seek and a start are merged, keeping the
 * smaller distance, and the list is ordered nearest first.
 */
#include "source/preview_index_rules.h"

#include <algorithm>

namespace {

// A side closed at the stream's start or end has no bound, so a time before the stream's first
// picture still counts as inside.
bool within(const HeldSpan& s, int64_t us) {
    return (s.closedBefore || us >= s.first) && (s.closedAfter || us <= s.last);
}

} // namespace

QVector<IndexPlace> index_places(const QVector<HeldSpan>& spans, const QVector<int64_t>& focuses,
                                 int64_t frameUs) {
    QVector<IndexPlace> places;
    const auto add = [&](const IndexPlace& place) {
        const auto same = std::find_if(places.begin(), places.end(), [&](const IndexPlace& p) {
            return p.seekUs == place.seekUs && p.after == place.after;
        });
        if (same == places.end())
            places.append(place);
        else
            same->distance = std::min(same->distance, place.distance);
    };
    for (const int64_t focus : focuses) {
        const auto span = std::find_if(spans.begin(), spans.end(),
                                       [&](const HeldSpan& s) { return within(s, focus); });
        if (span == spans.end()) {
            add({std::max<int64_t>(0, focus), 0, std::nullopt});
            continue;
        }
        if (!span->closedAfter)
            add({span->last, std::max<int64_t>(0, span->last - focus), span->last});
        // The key frame before the span's first picture: decoding on from it links the two.
        if (!span->closedBefore)
            add({std::max<int64_t>(0, span->first - frameUs),
                 std::max<int64_t>(0, focus - span->first), std::nullopt});
    }
    // Stable, so equal distances keep the focuses' order. Example: span 1000..5000 open both ways,
    // frameUs 40, focus 2000 gives (5000, 3000, after 5000) and (960, 1000), and the seek to 960
    // comes first.
    std::stable_sort(places.begin(), places.end(), [](const IndexPlace& a, const IndexPlace& b) {
        return a.distance < b.distance;
    });
    return places;
}
