#pragma once
// Where the previews' index of a file decodes next: the pictures nearest those the previews show
// first.

#include <QVector>
#include <cstdint>
#include <optional>

// Pictures that follow each other in the stream, from `first` to `last`, each of them held.
// `closedBefore` when `first` is the stream's first picture, `closedAfter` when `last` is its
// last one.
struct HeldSpan {
    int64_t first = 0, last = 0;
    bool closedBefore = false, closedAfter = false;
    bool operator==(const HeldSpan&) const = default;
};

// A place to fill: seek to `seekUs` and decode on from the key frame there. `after` when the
// pictures it adds follow a held span's last one: decoding on from that picture adds them
// without a seek.
struct IndexPlace {
    int64_t seekUs = 0;
    int64_t distance = 0; // from the nearest focus to the first picture it adds
    std::optional<int64_t> after;
    bool operator==(const IndexPlace&) const = default;
};

// The places where pictures are missing, nearest one of `focuses` (the pictures the previews
// show) first: a focus between held spans is filled from its key frame on, one inside a span at
// the span's ends. `frameUs` is a picture's duration. None once every picture is held.
QVector<IndexPlace> index_places(const QVector<HeldSpan>& spans, const QVector<int64_t>& focuses,
                                 int64_t frameUs);
