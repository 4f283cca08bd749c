/*
 * Runs one preview's pictures from the window's thread. Requests carry a rising serial and reach a
 * PreviewWorker on the feed's own thread by queued calls, and its answers are queued back to
 * answered. open and close start a new generation and raise floor_, so answers for an earlier
 * source are dropped. show draws a stored match at once or asks the worker; full asks for a
 * picture at its displayed size and waits for it.
 */
#include "source/preview_feed.h"

#include "app/p_main.h"
#include "common/helpers_rules.h"
#include "source/wait_drawn.h"

#include <QMetaObject>
#include <QPainter>

PreviewFeed::PreviewFeed(TPicture* preview, QObject* parent)
    : QObject(parent), preview_(preview),
      worker_(new PreviewWorker([this](const PreviewAnswer& answer) {
          // The worker calls back on its own thread; the queued call runs answered on this
          // object's thread instead, so the members change there.
          QMetaObject::invokeMethod(
              this, [this, answer] { answered(answer); }, Qt::QueuedConnection);
      })) {
    thread_.setObjectName("preview");
    worker_->moveToThread(&thread_);
}

PreviewFeed::~PreviewFeed() {
    thread_.quit();
    // The thread is quit and waited for first, so no queued worker call is still running when the
    // worker is deleted.
    thread_.wait();
    delete worker_;
}

void PreviewFeed::open(const PreviewSource& source) {
    ++generation_;
    // floor_ becomes the next serial to be issued, so every answer to an earlier source's request
    // has a smaller serial and is ignored.
    floor_ = serial_ + 1;
    asked_.reset();
    found_.reset();
    full_.reset();
    pending_ = drawnFound_ = false;
    open_ = true;
    const QPixmap& canvas = preview_->Canvas();
    const Edges fitted = fit_rect({0, 0, source.frameSize.width(), source.frameSize.height()},
                                  {0, 0, canvas.width(), canvas.height()});
    // place_ is the source frame fitted into the canvas; pictures are drawn at its corner and
    // requested at its size.
    place_ = QRect(fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top);
    // The thread starts on the first open and is reused by every later one.
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, source] { worker->open(source); }, Qt::QueuedConnection);
    emit changed();
}

void PreviewFeed::close() {
    ++generation_;
    floor_ = serial_ + 1;
    open_ = pending_ = drawnFound_ = false;
    asked_.reset();
    found_.reset();
    full_.reset();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->close(); }, Qt::QueuedConnection);
    emit changed();
}

void PreviewFeed::post(const PreviewRequest& request) {
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, request] { worker->ask(request); }, Qt::QueuedConnection);
}

void PreviewFeed::show(const PreviewPicture& wanted, bool dragging) {
    // Asking again for the picture asked last does nothing, for example when a slider change maps
    // to the same picture.
    if (!open_ || (asked_ && asked_->wanted == wanted))
        return;
    asked_ = Asked{++serial_, wanted};
    // A match with the last found picture is drawn without the worker. It still takes a new
    // serial, so older answers in flight fail the serial >= drawnSerial_ test in answered and do
    // not draw over it.
    if (found_ && found_->wanted == wanted) {
        draw(found_->picture);
        drawnSerial_ = serial_;
        drawnFound_ = true;
        drawnIndexed_ = found_->indexed;
        pending_ = false;
        emit changed();
        return;
    }
    pending_ = true;
    post({serial_, wanted, place_.size(), dragging, false});
}

std::optional<int64_t> PreviewFeed::shownTime() const {
    if (!drawnFound_ || !found_ || !asked_ || found_->wanted != asked_->wanted)
        return std::nullopt;
    return found_->pts;
}

void PreviewFeed::answered(const PreviewAnswer& answer) {
    if (answer.serial < floor_)
        return; // for a source loaded before
    const bool hidden = answer.serial == hidden_;
    // An answer older than the picture drawn last is not drawn, so a slow search cannot cover a
    // newer picture; the hidden request never draws.
    if (!hidden && !answer.preview.isNull() && answer.serial >= drawnSerial_) {
        draw(answer.preview);
        drawnSerial_ = answer.serial;
        drawnFound_ = answer.found;
        drawnIndexed_ = answer.indexed;
        if (answer.found)
            found_ = Found{answer.wanted, answer.preview, answer.pts, answer.indexed};
    }
    // full_ is kept for hidden requests too, which is how full() gets a picture that no preview
    // shows.
    if (!answer.full.isNull())
        full_ = Found{answer.wanted, answer.full, answer.pts};
    if (answer.ended) {
        endedSerial_ = std::max(endedSerial_, answer.serial);
        // Only the end of the request asked last clears pending_; ends of older ones only raise
        // endedSerial_.
        if (asked_ && answer.serial == asked_->serial)
            pending_ = false;
    }
    emit changed();
}

void PreviewFeed::draw(const QImage& picture) {
    QPixmap& canvas = preview_->Canvas();
    {
        QPainter painter(&canvas);
        painter.drawImage(place_.topLeft(), picture);
    }
    preview_->CanvasChanged();
}

std::optional<PreviewFeed::Full> PreviewFeed::full(std::optional<PreviewPicture> wanted) {
    if (!open_ || (!wanted && !asked_))
        return std::nullopt;
    const bool shown = !wanted;
    const PreviewPicture picture = shown ? asked_->wanted : *wanted;
    const auto held = [&]() -> std::optional<Full> {
        // The stored full picture counts only for exactly the same wanted picture.
        if (full_ && full_->wanted == picture)
            return Full{full_->picture, full_->pts};
        return std::nullopt;
    };
    if (const auto now = held())
        return now;
    // The generation is remembered so that a load or close during either wait is noticed and gives
    // none.
    const quint64 generation = generation_;
    // A picture no preview shows takes the worker from the preview's search: that one ends
    // first.
    if (!shown)
        wait_drawn(this, [&] { return !pending_ || generation_ != generation; });
    if (generation_ != generation)
        return std::nullopt;
    const quint64 serial = ++serial_;
    if (shown) {
        // A full request for the shown picture becomes the request asked last, taking over the
        // preview's own search.
        asked_ = Asked{serial, picture};
        pending_ = true;
    } else {
        hidden_ = serial;
    }
    post({serial, picture, place_.size(), false, true});
    // The wait ends when this request has ended, the source has changed, or a newer show has
    // replaced it as the request asked last.
    wait_drawn(this, [&] {
        return generation_ != generation || endedSerial_ >= serial ||
               (shown && (!asked_ || asked_->serial != serial));
    });
    return generation_ == generation ? held() : std::nullopt;
}
