#include "source/preview_index.h"

#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/ffjpeg.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// The packed previews take at most this much: some 4,000 previews of 1080p video (about 16 KB
// each, a tenth of their pixels' bytes), the whole of most clips one reverses.
constexpr qint64 kIndexBytes = 64 << 20;
// What is known of the order of the stream's pictures, in pictures.
constexpr int kKnownPictures = 100000;
// When the focus changes, a stretch being filled goes on for at most this many pictures, about
// a long group of pictures, before the pictures nearer the new focus are taken up.
constexpr int kCarryOn = 300;

} // namespace

PreviewIndex::PreviewIndex(const QString& path, const ffsourcetiming::VideoTiming& timing,
                           int64_t frameUs)
    : path_(path), timing_(timing), frameUs_(std::max<int64_t>(1, frameUs)),
      thread_(QThread::create([this] { run(); })) {
    thread_->setObjectName("preview index");
    // SCHED_IDLE: it never takes a processor that the window, the previews' searches or a job
    // would use.
    thread_->start(QThread::IdlePriority);
}

PreviewIndex::~PreviewIndex() {
    {
        const std::lock_guard lock(focusMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_->wait();
}

void PreviewIndex::focus(const void* who, const PreviewPicture& wanted, QSize size) {
    const int64_t at = wanted.last ? wanted.toUs : wanted.fromUs;
    {
        const std::lock_guard lock(focusMutex_);
        size_ = size;
        const auto known = std::find_if(focuses_.begin(), focuses_.end(),
                                        [who](const auto& f) { return f.first == who; });
        if (known == focuses_.end())
            focuses_.emplace_back(who, at);
        else
            known->second = at;
        ++focusSerial_;
    }
    wake_.notify_all();
}

std::optional<PreviewIndex::Found> PreviewIndex::find(const PreviewPicture& wanted,
                                                      QSize size) const {
    PackedPreview packed;
    int64_t pts = 0;
    {
        // Held by the index's thread, the lock is let go within microseconds, unless that
        // thread waits for a processor: then the preview searches as without the index.
        std::unique_lock lock(mutex_, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(2)) || size != runsSize_)
            return std::nullopt;
        const auto picture = runs_.find(wanted);
        if (!picture || picture->preview.isNull())
            return std::nullopt;
        packed = picture->preview;
        pts = picture->pts;
    }
    const QImage preview = ffjpeg::unpack(packed.jpeg);
    if (preview.size() != size)
        return std::nullopt;
    return Found{pts, preview};
}

PreviewIndex::Holding PreviewIndex::holding() const {
    const std::lock_guard lock(mutex_);
    return {runs_.keptPictures(), runs_.keptBytes(), idle_};
}

PreviewIndex::Focus PreviewIndex::focusNow() const {
    const std::lock_guard lock(focusMutex_);
    Focus now{{}, size_, focusSerial_, stop_};
    for (const auto& f : focuses_)
        now.times.append(f.second);
    return now;
}

std::optional<IndexPlace> PreviewIndex::nextPlace(const QVector<int64_t>& around,
                                                  const std::vector<int64_t>& futile) const {
    // Once the budget is spent, only pictures nearer the previews than some held ones are worth
    // decoding: they take those ones' place.
    const bool full = runs_.keptBytes() > kIndexBytes - kIndexBytes / 16;
    const int64_t farthest = runs_.farthestKept(around);
    for (const IndexPlace& place : index_places(runs_.held(), around, frameUs_)) {
        if (std::find(futile.begin(), futile.end(), place.seekUs) != futile.end())
            continue;
        if (full && place.distance >= farthest)
            return std::nullopt;
        return place;
    }
    return std::nullopt;
}

bool PreviewIndex::goOn(quint64 serial, int kept, int& carried) const {
    const Focus now = focusNow();
    if (now.stop)
        return false;
    if (now.serial != serial && carried < 0)
        carried = 0;
    // Taken up again later, a stretch left would be decoded again from its key frame on.
    return carried < 0 || (kept > 0 && carried++ < kCarryOn);
}

void PreviewIndex::run() {
    TFFDecoder decoder;
    if (!decoder.OpenFile(path_, timing_)) {
        idle_ = true;
        return;
    }
    decoder.SetOnPicture([this](const TFFDecoder::PictureNews& news) {
        const std::lock_guard lock(mutex_);
        runs_.told(news);
    });
    // The picture decoded last, while decoding on from it adds the pictures after it.
    std::optional<int64_t> at;
    // Seeks that added nothing since the focus changed last.
    std::vector<int64_t> futile;
    quint64 plannedFor = 0;
    for (;;) {
        const Focus focus = focusNow();
        if (focus.stop)
            return;
        if (focus.serial != plannedFor) {
            futile.clear();
            plannedFor = focus.serial;
        }
        std::optional<IndexPlace> place;
        if (!focus.size.isEmpty()) {
            const std::lock_guard lock(mutex_);
            // Another size: the pictures held are of no use.
            if (focus.size != runsSize_) {
                runs_.clear();
                runsSize_ = focus.size;
            }
            place = nextPlace(focus.times, futile);
        }
        if (!place) {
            std::unique_lock lock(focusMutex_);
            idle_ = true;
            wake_.wait(lock, [&] { return stop_ || focusSerial_ != plannedFor; });
            idle_ = false;
            continue;
        }
        std::optional<int64_t> sought;
        if (!place->after || place->after != at) {
            at.reset();
            if (!decoder.Seek(SEEK_FLAG_BACKWARD, place->seekUs)) {
                futile.push_back(place->seekUs);
                continue;
            }
            sought = place->seekUs;
        }
        if (fill(decoder, focus.size, focus.serial, at, sought) == 0)
            futile.push_back(place->seekUs);
    }
}

int PreviewIndex::fill(TFFDecoder& decoder, QSize size, quint64 serial, std::optional<int64_t>& at,
                       std::optional<int64_t> sought) {
    int kept = 0;
    bool firstAfterSeek = sought.has_value();
    int carried = -1; // pictures decoded since the focus changed
    while (goOn(serial, kept, carried)) {
        if (!decoder.DecodeVideoFrame(decoder.FirstVideoStream())) {
            if (decoder.AtStreamEnd()) {
                const std::lock_guard lock(mutex_);
                runs_.endsStream();
            }
            at.reset();
            return kept;
        }
        const int64_t pts = decoder.FramePTS();
        at = pts;
        // The stream's first picture, met after a seek elsewhere, is known as the first only
        // when decoded after a seek to the beginning.
        if (std::exchange(firstAfterSeek, false) && pts <= 0 && *sought > 0) {
            if (!decoder.Seek(SEEK_FLAG_BACKWARD, 0))
                return kept;
            at.reset();
            sought = 0;
            firstAfterSeek = true;
            continue;
        }
        {
            const std::lock_guard lock(mutex_);
            if (runs_.kept(pts)) {
                // Held pictures after new ones: the two stretches are linked now.
                if (kept > 0)
                    return kept;
                continue;
            }
        }
        QImage preview;
        if (!decoder.CopyFrameToBitmap(preview, size))
            return kept;
        const PackedPreview packed{ffjpeg::pack(preview)};
        if (packed.isNull())
            return kept;
        const QVector<int64_t> around = focusNow().times;
        const std::lock_guard lock(mutex_);
        if (size != runsSize_)
            return kept;
        runs_.keep(pts, packed);
        runs_.trim(kIndexBytes, kKnownPictures, around);
        // The budget is spent on pictures nearer the previews.
        if (!runs_.kept(pts))
            return kept;
        ++kept;
    }
    return kept;
}
