#include "source/preview_runs.h"

#include "source/preview_runs_rules.h"

#include <algorithm>
#include <limits>

std::optional<std::pair<int, int>> PreviewRuns::locate(int64_t pts) const {
    for (int r = 0; r < int(runs_.size()); ++r) {
        const QVector<Entry>& entries = runs_[r].entries;
        const auto at = std::lower_bound(entries.begin(), entries.end(), pts,
                                         [](const Entry& e, int64_t us) { return e.pts < us; });
        if (at != entries.end() && at->pts == pts)
            return std::pair{r, int(at - entries.begin())};
    }
    return std::nullopt;
}

void PreviewRuns::told(const TFFDecoder::PictureNews& news) {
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
    if (at_ + 1 < int(entries.size())) {
        if (entries[at_ + 1].pts == news.pts) {
            ++at_;
            return;
        }
        // The run said another picture comes next: what it said after this one is dropped.
        for (int i = at_ + 1; i < int(entries.size()); ++i)
            bytes_ -= entries[i].preview.sizeInBytes();
        entries.resize(at_ + 1);
        runs_[run_].toEnd = false;
    }
    append(news);
}

void PreviewRuns::startRun(const TFFDecoder::PictureNews& news) {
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
void PreviewRuns::append(const TFFDecoder::PictureNews& news) {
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

void PreviewRuns::removeRun(int index) {
    for (const Entry& e : runs_[index].entries)
        bytes_ -= e.preview.sizeInBytes();
    runs_.removeAt(index);
    if (run_ == index)
        run_ = at_ = -1;
    else if (run_ > index)
        --run_;
}

void PreviewRuns::endsStream() {
    if (run_ >= 0 && at_ == int(runs_[run_].entries.size()) - 1)
        runs_[run_].toEnd = true;
}

void PreviewRuns::keep(int64_t pts, const QImage& preview) {
    const auto found = locate(pts);
    if (!found)
        return;
    Entry& entry = runs_[found->first].entries[found->second];
    bytes_ += preview.sizeInBytes() - entry.preview.sizeInBytes();
    entry.preview = preview;
}

bool PreviewRuns::kept(int64_t pts) const {
    const auto found = locate(pts);
    return found && !runs_[found->first].entries[found->second].preview.isNull();
}

std::optional<PreviewRuns::Picture> PreviewRuns::find(const PreviewPicture& wanted) const {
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

void PreviewRuns::clear() {
    runs_.clear();
    run_ = at_ = -1;
    bytes_ = 0;
}

int64_t PreviewRuns::distance(const Run& run, int64_t us) const {
    const int64_t first = run.entries.front().pts, last = run.entries.back().pts;
    return us < first ? first - us : us > last ? us - last : 0;
}

void PreviewRuns::trim(qint64 bytes, int pictures, int64_t aroundUs) {
    while (bytes_ > bytes) {
        Entry* farthest = nullptr;
        int64_t far = -1;
        for (Run& run : runs_)
            for (Entry& e : run.entries)
                if (!e.preview.isNull() && std::llabs(e.pts - aroundUs) > far) {
                    far = std::llabs(e.pts - aroundUs);
                    farthest = &e;
                }
        if (!farthest)
            break;
        bytes_ -= farthest->preview.sizeInBytes();
        farthest->preview = QImage();
    }
    qsizetype held = 0;
    for (const Run& run : runs_)
        held += run.entries.size();
    while (held > pictures && runs_.size() > 1) {
        int farthest = -1;
        int64_t far = -1;
        for (int r = 0; r < int(runs_.size()); ++r)
            if (r != run_ && distance(runs_[r], aroundUs) > far) {
                far = distance(runs_[r], aroundUs);
                farthest = r;
            }
        if (farthest < 0)
            break;
        held -= runs_[farthest].entries.size();
        removeRun(farthest);
    }
}
