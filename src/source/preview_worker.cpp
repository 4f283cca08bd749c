/*
 * Does the decoding behind one preview on the worker's thread. ask() stores the newest request and
 * queues a single turn(). Each turn either answers at once from the pictures already made into
 * previews (runs_) or from the file's index, or it moves the search on by one picture through
 * search_step. While the decoder decodes, it reports each picture to told(), which records it in
 * runs_ and, during a search, keeps the decoded pictures just before the wanted one in kept_. When
 * no request is left, later turns turn those kept pictures into previews one at a time, newest
 * first. A request that arrives without an open decoder is answered with an error.
 */
#include "source/preview_worker.h"

#include "source/preview_search.h"

#include <QMetaObject>
#include <algorithm>

namespace {

// Before the picture asked for, this many pictures are decoded, all of them, and made into
// previews once the picture is shown: a step back from it is then shown at once.
constexpr int kPicturesBefore = 8;
// The decoded pictures kept for that take at most this much memory (they are the decoder's
// own, at full size).
constexpr qint64 kKeptBytes = 64 << 20;
// The previews kept take at most this much: a group of 250 pictures of a 16:9 video.
constexpr qint64 kPreviewBytes = 64 << 20;
// What is known of the order of the stream's pictures, in pictures.
constexpr int kKnownPictures = 20000;

} // namespace

PreviewWorker::PreviewWorker(std::function<void(const PreviewAnswer&)> answer)
    : answer_(std::move(answer)) {}

PreviewWorker::~PreviewWorker() = default;

void PreviewWorker::open(const PreviewSource& source) {
    // Closing first means the previous decoder, runs, kept pictures and request never carry over
    // to the new source.
    close();
    source_ = source;
    decoder_ = std::make_unique<TFFDecoder>();
    // On failure decoder_ stays empty, so the next turn answers any request with "No file is
    // open".
    if (!decoder_->OpenFile(source.path, source.timing)) {
        decoder_.reset();
        return;
    }
    // From here on every decoded picture passes through told(), which fills runs_ and kept_.
    decoder_->SetOnPicture([this](const TFFDecoder::PictureNews& news) { told(news); });
    breaks_ = decoder_->Breaks();
}

void PreviewWorker::close() {
    decoder_.reset();
    source_ = PreviewSource();
    runs_.clear();
    kept_.clear();
    asked_.reset();
    searching_ = false;
}

void PreviewWorker::ask(const PreviewRequest& request) {
    // searching_ is reset so that the next turn first tries runs_ and the index, and sets the
    // decoded span for this request again. keptSize_ is the size that the kept pictures are later
    // made at.
    asked_ = request;
    searching_ = false;
    keptSize_ = request.size;
    if (source_.index)
        source_.index->focus(this, request.wanted, request.size);
    schedule();
}

void PreviewWorker::schedule() {
    // turnDue_ lets at most one turn wait in the queue, however often ask() is called between
    // turns.
    if (turnDue_)
        return;
    turnDue_ = true;
    QMetaObject::invokeMethod(
        this, [this] { turn(); }, Qt::QueuedConnection);
}

// One picture of the search asked for, or one preview of a kept picture when nothing is asked
// for: a newer request is taken up after at most one picture.
void PreviewWorker::turn() {
    // Cleared first, so that the schedule() at the end of this turn can queue the next one.
    turnDue_ = false;
    if (!decoder_) {
        if (asked_) {
            PreviewAnswer none{asked_->serial, asked_->wanted};
            none.ended = true;
            none.error = "No file is open";
            asked_.reset();
            answer_(none);
        }
        return;
    }
    if (asked_) {
        const PreviewRequest r = *asked_;
        // The shortcuts are tried only when a request starts, not in the middle of its search, and
        // never for a full picture, because runs_ and the index hold only previews.
        if (!searching_ && !r.full && (answerFromRuns(r) || answerFromIndex(r))) {
            asked_.reset();
        } else {
            if (!searching_) {
                searching_ = true;
                // Example: frameUs 40000 gives a span of 320000 µs, so the 8 frames before the
                // wanted one are decoded whole. Drafts need no span.
                const int64_t span = r.drafts ? 0 : kPicturesBefore * source_.frameUs;
                decoder_->SetDecodedSpanBefore(span);
            }
            searchTurn(r);
        }
    } else if (!kept_.empty()) {
        makeKeptPreview();
    }
    // Each turn handles one picture and requeues itself, so a newer ask() is taken up between two
    // pictures.
    if (asked_ || !kept_.empty())
        schedule();
}

void PreviewWorker::searchTurn(const PreviewRequest& r) {
    switch (search_step(*decoder_, r.wanted, 1)) {
    case SearchStep::Failed: {
        PreviewAnswer failed{r.serial, r.wanted};
        failed.ended = true;
        failed.error = decoder_->LastError();
        asked_.reset();
        searching_ = false;
        answer_(failed);
        return;
    }
    case SearchStep::KeyFrame:
        // A draft is the first picture after a seek. It is answered neither found nor ended and is
        // kept in runs_. Without drafts a key frame is passed over silently.
        if (r.drafts) {
            PreviewAnswer draft{r.serial, r.wanted};
            draft.pts = decoder_->FramePTS();
            if (decoder_->CopyFrameToBitmap(draft.preview, r.size)) {
                runs_.keep(draft.pts, draft.preview);
                answer_(draft);
            }
        }
        return;
    case SearchStep::Going:
        return;
    case SearchStep::Done:
        asked_.reset();
        searching_ = false;
        answerFound(r);
        return;
    }
}

bool PreviewWorker::answerFromRuns(const PreviewRequest& r) {
    // Only sources with times of their own fill runs_, because told() returns early otherwise.
    if (!source_.ownTimes)
        return false;
    const std::optional<PreviewRuns::Picture> picture = runs_.find(r.wanted);
    if (!picture)
        return false;
    QImage preview = picture->preview;
    // A preview of another size can be remade from a kept decoded picture with the same pts. That
    // picture is then taken out of kept_ because its preview now exists. Without such a picture
    // the search goes ahead.
    if (preview.size() != r.size) {
        const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const TKeptPicture& k) {
            return k.Pts() == picture->pts;
        });
        if (kept == kept_.end() || !decoder_->CopyKeptToBitmap(*kept, preview, r.size))
            return false;
        kept_.erase(kept);
        runs_.keep(picture->pts, preview);
    }
    PreviewAnswer shown{r.serial, r.wanted, preview};
    shown.pts = picture->pts;
    shown.found = shown.ended = true;
    answer_(shown);
    trim(picture->pts);
    return true;
}

bool PreviewWorker::answerFromIndex(const PreviewRequest& r) {
    if (!source_.index)
        return false;
    const std::optional<PreviewIndex::Found> found = source_.index->find(r.wanted, r.size);
    if (!found)
        return false;
    PreviewAnswer shown{r.serial, r.wanted, found->preview};
    shown.pts = found->pts;
    shown.found = shown.ended = shown.indexed = true;
    answer_(shown);
    return true;
}

void PreviewWorker::answerFound(const PreviewRequest& r) {
    PreviewAnswer shown{r.serial, r.wanted};
    shown.pts = decoder_->FramePTS();
    // found is false when Done stopped on the last picture the decoder could decode rather than on
    // the one wanted.
    shown.found = decoder_->Holds(r.wanted.fromUs, r.wanted.toUs, r.wanted.last);
    shown.ended = true;
    if (!decoder_->CopyFrameToBitmap(shown.preview, r.size))
        shown.error = decoder_->LastError();
    // When both copies fail, the error from the second one is the one reported.
    if (r.full && !decoder_->CopyFrameToBitmap(shown.full))
        shown.error = decoder_->LastError();
    answer_(shown);
    if (decoder_->AtStreamEnd())
        runs_.endsStream();
    if (!shown.preview.isNull()) {
        runs_.keep(shown.pts, shown.preview);
        trim(shown.pts);
    }
}

void PreviewWorker::told(const TFFDecoder::PictureNews& news) {
    // runs_ is emptied whenever the decoder's Breaks() count changes, and only after that is this
    // news added.
    if (decoder_->Breaks() != breaks_) {
        breaks_ = decoder_->Breaks();
        runs_.clear();
    }
    if (!source_.ownTimes)
        return;
    runs_.told(news);
    // Pictures are kept only during a search without drafts and only from kPicturesBefore frames
    // before wanted.fromUs. Example: fromUs 2000000 with frameUs 40000 keeps pictures from 1680000
    // µs on.
    if (!asked_ || !searching_ || asked_->drafts ||
        news.pts < asked_->wanted.fromUs - kPicturesBefore * source_.frameUs)
        return;
    kept_.push_back(decoder_->KeepPicture());
    // About two bytes per displayed pixel. Example: 1920x1080 gives 4147200 bytes, and 64 MiB
    // divided by that is 16, so 16 pictures are kept. At 3840x2160 only 4 are. The oldest pictures
    // are dropped first.
    const qint64 pictureBytes =
        std::max<qint64>(1, qint64(source_.frameSize.width()) * source_.frameSize.height() * 2);
    const auto limit =
        size_t(std::clamp<qint64>(kKeptBytes / pictureBytes, 2, kPicturesBefore * 2));
    while (kept_.size() > limit)
        kept_.pop_front();
}

void PreviewWorker::makeKeptPreview() {
    const TKeptPicture kept = kept_.back();
    kept_.pop_back();
    // Nothing is made before any request has set a size, or when runs_ already has a preview at
    // that pts.
    if (keptSize_.isEmpty() || runs_.kept(kept.Pts()))
        return;
    QImage preview;
    if (decoder_->CopyKeptToBitmap(kept, preview, keptSize_)) {
        runs_.keep(kept.Pts(), preview);
        trim(kept.Pts());
    }
}

void PreviewWorker::trim(int64_t aroundUs) {
    // Keeps runs_ within the byte and picture limits, centred on aroundUs.
    runs_.trim(kPreviewBytes, kKnownPictures, {aroundUs});
}
