#pragma once
// The previews of a loaded file's pictures, decoded ahead of need and shared by both previews:
// a thread of the lowest priority decodes the file's pictures whole, those near the pictures the
// previews show first and then outward, and keeps each at the previews' size, packed, within a
// memory budget. A picture it holds is shown without decoding.

#include "platform/ffmpeg/ffsourcetiming.h"
#include "source/cutrange_rules.h"
#include "source/preview_runs.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;
class TFFDecoder;

class PreviewIndex {
  public:
    // Starts decoding `path` (whose timing another decoder measured) once a preview shows a
    // picture. `frameUs` is a picture's duration.
    PreviewIndex(const QString& path, const ffsourcetiming::VideoTiming& timing, int64_t frameUs);
    // Stops decoding, after the picture it is at, and frees everything.
    ~PreviewIndex();
    PreviewIndex(const PreviewIndex&) = delete;
    PreviewIndex& operator=(const PreviewIndex&) = delete;

    // The picture preview `who` shows now, at `size`: the pictures near it are decoded first.
    // Another size drops the pictures held.
    void focus(const void* who, const PreviewPicture& wanted, QSize size);

    struct Found {
        int64_t pts = 0;
        QImage preview;
    };
    // The picture a search for `wanted` finds, when the index holds it at `size`.
    std::optional<Found> find(const PreviewPicture& wanted, QSize size) const;

    struct Holding {
        int pictures = 0;
        qint64 bytes = 0;
        bool idle = false; // nothing more to decode until a preview shows another picture
    };
    Holding holding() const;

  private:
    QString path_;
    ffsourcetiming::VideoTiming timing_;
    int64_t frameUs_;
    std::unique_ptr<QThread> thread_;

    // What the previews show, which they set and the index's thread reads. The previews never
    // wait for the index's thread, which may wait long for a processor while it holds a lock.
    mutable std::mutex focusMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    QSize size_;
    std::vector<std::pair<const void*, int64_t>> focuses_;
    quint64 focusSerial_ = 0; // counts the changes of focus
    std::atomic<bool> idle_ = false;

    // The pictures held, at `runsSize_`: the previews look into them only when they get the
    // lock at once.
    mutable std::timed_mutex mutex_;
    QSize runsSize_;
    PictureRuns<PackedPreview> runs_;

    struct Focus {
        QVector<int64_t> times;
        QSize size;
        quint64 serial = 0;
        bool stop = false;
    };
    Focus focusNow() const;
    void run();
    std::optional<IndexPlace> nextPlace(const QVector<int64_t>& around,
                                        const std::vector<int64_t>& futile) const;
    // Decodes on and keeps every picture not held yet, until it meets held ones again, the
    // stream ends, or the focus changes (a stretch begun goes on a little longer); how many it
    // kept.
    // `sought`: where the decoder was sent before, when it was.
    int fill(TFFDecoder& decoder, QSize size, quint64 serial, std::optional<int64_t>& at,
             std::optional<int64_t> sought);
    bool goOn(quint64 serial, int kept, int& carried) const;
};
