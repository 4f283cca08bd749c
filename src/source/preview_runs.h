#pragma once
// What a preview's decoder has given out: runs of pictures that follow each other in the
// stream, and the preview-size pictures kept of them, so that a picture met before is shown
// again without decoding.

#include "platform/ffmpeg/ffdecoder.h"
#include "source/cutrange_rules.h"

#include <QImage>
#include <QList>
#include <QVector>
#include <optional>

class PreviewRuns {
  public:
    // A picture the decoder gave out, in the order it gave them out.
    void told(const TFFDecoder::PictureNews& news);
    // The picture told of last is the stream's last.
    void endsStream();
    // Keeps the preview of the picture at `pts`, which was told of.
    void keep(int64_t pts, const QImage& preview);
    bool kept(int64_t pts) const;

    struct Picture {
        int64_t pts = 0;
        QImage preview; // null when none is kept
    };
    // The picture a search for `wanted` finds, when a run tells which one it is.
    std::optional<Picture> find(const PreviewPicture& wanted) const;

    void clear();
    // Drops the kept previews farthest from `aroundUs` until they take at most `bytes`, and
    // the runs farthest from it until they hold at most `pictures` pictures.
    void trim(qint64 bytes, int pictures, int64_t aroundUs);
    qint64 keptBytes() const { return bytes_; }

  private:
    struct Entry {
        int64_t pts = 0;
        QImage preview;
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
    int64_t distance(const Run& run, int64_t us) const;
};
