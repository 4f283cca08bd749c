/*
 * Records each picture the decoder reports in runs, which are lists ordered by pts of pictures
 * known to follow each other. Each entry may hold a kept preview. `told` extends the current run
 * (`run_`, `at_`), starts a new run, or merges two runs where they meet. `keep` attaches previews,
 * `trim` drops previews and whole runs to fit a budget, and `held` and `find` answer from the
 * runs. `bytes_` is the sum of the kept previews' sizes, and every step that adds, replaces or
 * drops a preview adjusts it.
 */
#include "source/preview_runs.h"

#include "source/preview_runs_rules.h"

#include <algorithm>
#include <limits>

namespace {

// The smallest distance from `us` to any focus; with no focus it is the int64 maximum, so every
// picture counts as equally far.
int64_t nearest(const QVector<int64_t>& around, int64_t us) {
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int64_t at : around)
        best = std::min<int64_t>(best, std::llabs(us - at));
    return best;
}

} // namespace

template <class Kept>
std::optional<std::pair<int, int>> PictureRuns<Kept>::locate(int64_t pts) const {
    // A linear scan over the runs, with a binary search inside each, since every run's entries
    // rise in pts.
    for (int r = 0; r < int(runs_.size()); ++r) {
        const QVector<Entry>& entries = runs_[r].entries;
        const auto at = std::lower_bound(entries.begin(), entries.end(), pts,
                                         [](const Entry& e, int64_t us) { return e.pts < us; });
        if (at != entries.end() && at->pts == pts)
            return std::pair{r, int(at - entries.begin())};
    }
    return std::nullopt;
}

template <class Kept> void PictureRuns<Kept>::told(const TFFDecoder::PictureNews& news) {
    // A picture that does not follow the one told before, or the first one told, cannot extend a
    // run.
    if (!news.follows || run_ < 0) {
        startRun(news);
        return;
    }
    QVector<Entry>& entries = runs_[run_].entries;
    if (news.pts <= entries[at_].pts) {
        // Out of order: nothing is known of it beside the others.
        startRun(news);
        return;
    }
    // The current picture is not the run's last, so the run already says which picture comes next.
    if (at_ + 1 < int(entries.size())) {
        if (entries[at_ + 1].pts == news.pts) {
            ++at_;
            return;
        }
        // The run said another picture comes next: what it said after this one is dropped.
        for (int i = at_ + 1; i < int(entries.size()); ++i)
            bytes_ -= entries[i].preview.sizeInBytes();
        // Truncating keeps the entries up to `at_`, so a run never becomes empty here.
        entries.resize(at_ + 1);
        runs_[run_].toEnd = false;
    }
    append(news);
}

template <class Kept> void PictureRuns<Kept>::startRun(const TFFDecoder::PictureNews& news) {
    // A picture already known becomes the current one, so that the pictures decoded after it
    // extend its run.
    if (const auto found = locate(news.pts)) {
        std::tie(run_, at_) = *found;
        if (news.first && at_ == 0)
            runs_[run_].fromStart = true;
        return;
    }
    Run run;
    run.entries.append(Entry{news.pts, {}});
    run.fromStart = news.first;
    runs_.append(run);
    run_ = int(runs_.size()) - 1;
    at_ = 0;
}

// Adds the picture after the last one of the run told of last. A run that holds it already
// continues this one: the two become one, with the previews either kept.
template <class Kept> void PictureRuns<Kept>::append(const TFFDecoder::PictureNews& news) {
    // The run being extended holds nothing at or after this pts, since later entries were cut off
    // in `told`, so a match can only lie in another run.
    const auto other = locate(news.pts);
    Run& into = runs_[run_];
    if (!other) {
        into.entries.append(Entry{news.pts, {}});
        into.toEnd = false;
        ++at_;
        return;
    }
    const Run& from = runs_[other->first];
    QVector<Entry> merged;
    merged.reserve(into.entries.size() + from.entries.size());
    auto a = into.entries.cbegin(), b = from.entries.cbegin();
    // A two-way merge by pts. Where both runs hold a picture, the entry with a preview wins, and
    // if both have one, `into`'s stays and `from`'s bytes leave `bytes_`.
    while (a != into.entries.cend() || b != from.entries.cend()) {
        if (b == from.entries.cend() || (a != into.entries.cend() && a->pts < b->pts)) {
            merged.append(*a++);
        } else if (a == into.entries.cend() || b->pts < a->pts) {
            merged.append(*b++);
        } else {
            merged.append(a->preview.isNull() ? *b : *a);
            bytes_ -= (a->preview.isNull() ? a : b)->preview.sizeInBytes();
            ++a;
            ++b;
        }
    }
    into.entries = merged;
    into.fromStart = into.fromStart || from.fromStart;
    into.toEnd = from.toEnd;
    at_ = int(std::find_if(merged.cbegin(), merged.cend(),
                           [&](const Entry& e) { return e.pts == news.pts; }) -
              merged.cbegin());
    // Its previews are in this run now.
    runs_[other->first].entries.clear();
    removeRun(other->first);
}

template <class Kept> void PictureRuns<Kept>::removeRun(int index) {
    for (const Entry& e : runs_[index].entries)
        bytes_ -= e.preview.sizeInBytes();
    runs_.removeAt(index);
    // Dropping the current run forgets the position, so the next picture told starts a run afresh;
    // indexes past the removed run shift down by one.
    if (run_ == index)
        run_ = at_ = -1;
    else if (run_ > index)
        --run_;
}

template <class Kept> void PictureRuns<Kept>::endsStream() {
    // Only the last entry of its run can be marked as the stream's end; a picture in the middle of
    // a run says nothing of the run's last.
    if (run_ >= 0 && at_ == int(runs_[run_].entries.size()) - 1)
        runs_[run_].toEnd = true;
}

template <class Kept> void PictureRuns<Kept>::keep(int64_t pts, const Kept& preview) {
    const auto found = locate(pts);
    // A pts never told has no entry, so its preview is dropped silently.
    if (!found)
        return;
    Entry& entry = runs_[found->first].entries[found->second];
    bytes_ += preview.sizeInBytes() - entry.preview.sizeInBytes();
    entry.preview = preview;
}

template <class Kept> bool PictureRuns<Kept>::kept(int64_t pts) const {
    const auto found = locate(pts);
    return found && !runs_[found->first].entries[found->second].preview.isNull();
}

template <class Kept>
std::optional<typename PictureRuns<Kept>::Picture>
PictureRuns<Kept>::find(const PreviewPicture& wanted) const {
    for (const Run& run : runs_) {
        QVector<int64_t> times;
        times.reserve(run.entries.size());
        for (const Entry& e : run.entries)
            times.append(e.pts);
        const int i = picture_of_run(times, run.fromStart, run.toEnd, wanted);
        if (i >= 0)
            return Picture{run.entries[i].pts, run.entries[i].preview};
    }
    return std::nullopt;
}

template <class Kept> void PictureRuns<Kept>::clear() {
    runs_.clear();
    run_ = at_ = -1;
    bytes_ = 0;
}

template <class Kept>
int64_t PictureRuns<Kept>::distance(const Run& run, const QVector<int64_t>& around) const {
    // Every run holds at least one entry, so `front` and `back` are valid. A focus inside the
    // run's span gives 0.
    const int64_t first = run.entries.front().pts, last = run.entries.back().pts;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int64_t us : around)
        best = std::min(best, us < first ? first - us : us > last ? us - last : 0);
    return best;
}

template <class Kept>
void PictureRuns<Kept>::trim(qint64 bytes, int pictures, const QVector<int64_t>& around) {
    // Previews are dropped farthest-first, but their entries stay, so the order of pictures is
    // still known. Ties go to the first one met.
    while (bytes_ > bytes) {
        Entry* farthest = nullptr;
        int64_t far = -1;
        for (Run& run : runs_)
            for (Entry& e : run.entries)
                if (!e.preview.isNull() && nearest(around, e.pts) > far) {
                    far = nearest(around, e.pts);
                    farthest = &e;
                }
        if (!farthest)
            break;
        bytes_ -= farthest->preview.sizeInBytes();
        farthest->preview = Kept();
    }
    qsizetype held = 0;
    for (const Run& run : runs_)
        held += run.entries.size();
    // This counts entries, kept or not. Whole runs go, farthest first, and never the current run
    // nor the last one left.
    while (held > pictures && runs_.size() > 1) {
        int farthest = -1;
        int64_t far = -1;
        for (int r = 0; r < int(runs_.size()); ++r)
            if (r != run_ && distance(runs_[r], around) > far) {
                far = distance(runs_[r], around);
                farthest = r;
            }
        if (farthest < 0)
            break;
        held -= runs_[farthest].entries.size();
        removeRun(farthest);
    }
}

template <class Kept>
int64_t PictureRuns<Kept>::farthestKept(const QVector<int64_t>& around) const {
    int64_t far = -1;
    for (const Run& run : runs_)
        for (const Entry& e : run.entries)
            if (!e.preview.isNull())
                far = std::max(far, nearest(around, e.pts));
    return far;
}

template <class Kept> int PictureRuns<Kept>::keptPictures() const {
    int pictures = 0;
    for (const Run& run : runs_)
        pictures += int(std::count_if(run.entries.begin(), run.entries.end(),
                                      [](const Entry& e) { return !e.preview.isNull(); }));
    return pictures;
}

template <class Kept> QVector<HeldSpan> PictureRuns<Kept>::held() const {
    QVector<HeldSpan> spans;
    for (const Run& run : runs_) {
        const auto n = int(run.entries.size());
        for (int i = 0; i < n;) {
            if (run.entries[i].preview.isNull()) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < n && !run.entries[j + 1].preview.isNull())
                ++j;
            // Example: a run from the stream's start with pts 0, 40, 80, 120, whose preview at 80
            // was trimmed, gives {0, 40, closed before} and {120, 120, closed after only if the
            // run reaches the end}.
            spans.append({run.entries[i].pts, run.entries[j].pts, i == 0 && run.fromStart,
                          j == n - 1 && run.toEnd});
            i = j + 1;
        }
    }
    return spans;
}

// The definitions live in this file, so only these two kinds of preview can be used with
// `PictureRuns`.
template class PictureRuns<QImage>;
template class PictureRuns<PackedPreview>;
