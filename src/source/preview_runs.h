#pragma once
// What a decoder has given out: runs of pictures that follow each other in the stream, and the
// preview-size pictures kept of them, so that a picture met before is shown again without
// decoding. A preview's worker keeps its pictures as images, the file's index packed.

#include "platform/ffmpeg/ffdecoder.h"
#include "source/cutrange_rules.h"
#include "source/preview_index_rules.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QVector>
#include <optional>

// A preview packed as a JPEG image.
struct PackedPreview {
    QByteArray jpeg;
    bool isNull() const { return jpeg.isEmpty(); }
    qsizetype sizeInBytes() const { return jpeg.size(); }
};

// `Kept` is QImage or PackedPreview.
template <class Kept> class PictureRuns {
  public:
    // A picture the decoder gave out, in the order it gave them out.
    void told(const TFFDecoder::PictureNews& news);
    // The picture told of last is the stream's last.
    void endsStream();
    // Keeps the preview of the picture at `pts`, which was told of.
    void keep(int64_t pts, const Kept& preview);
    bool kept(int64_t pts) const;

    struct Picture {
        int64_t pts = 0;
        Kept preview; // null when none is kept
    };
    // The picture a search for `wanted` finds, when a run tells which one it is.
    std::optional<Picture> find(const PreviewPicture& wanted) const;

    void clear();
    // Drops the kept previews farthest from the nearest of `around` until they take at most
    // `bytes`, and the runs farthest from it until they hold at most `pictures` pictures.
    void trim(qint64 bytes, int pictures, const QVector<int64_t>& around);
    qint64 keptBytes() const { return bytes_; }
    int keptPictures() const;
    // How far the kept preview farthest from the nearest of `around` lies; -1 when none is kept.
    int64_t farthestKept(const QVector<int64_t>& around) const;
    // The stretches of pictures that follow each other with a preview kept of each.
    QVector<HeldSpan> held() const;

  private:
    struct Entry {
        int64_t pts = 0;
        Kept preview;
    };
    struct Run {
        QVector<Entry> entries;
        bool fromStart = false, toEnd = false;
    };
    QList<Run> runs_;
    // The picture told of last.
    int run_ = -1, at_ = -1;
    qint64 bytes_ = 0;

    std::optional<std::pair<int, int>> locate(int64_t pts) const;
    void startRun(const TFFDecoder::PictureNews& news);
    void append(const TFFDecoder::PictureNews& news);
    void removeRun(int index);
    int64_t distance(const Run& run, const QVector<int64_t>& around) const;
};

using PreviewRuns = PictureRuns<QImage>;
