#pragma once
// One preview's pictures, seen from the window: asks the preview's worker for the picture to
// show and draws what it answers, newest first. The worker runs on a thread of its own.

#include "source/preview_worker.h"

#include <QObject>
#include <QThread>
#include <optional>

class TPicture;

class PreviewFeed : public QObject {
    Q_OBJECT
  public:
    PreviewFeed(TPicture* preview, QObject* parent);
    ~PreviewFeed() override;

    TPicture* Preview() const { return preview_; }
    void open(const PreviewSource& source);
    void close();
    // Shows `wanted`: at once when it is the picture shown already or the last one found,
    // otherwise once the worker has found it. While `dragging`, the first picture after a seek
    // is shown on the way.
    void show(const PreviewPicture& wanted, bool dragging);
    // The picture asked for last is not drawn yet.
    bool pending() const { return pending_; }
    // The picture shown when it is the one asked for last, found by a search; its time.
    std::optional<int64_t> shownTime() const;
    // That picture came from the file's index.
    bool shownFromIndex() const { return shownTime() && drawnIndexed_; }

    struct Full {
        QImage picture;
        int64_t pts = 0;
    };
    // `wanted` (the picture asked for last when none is given) at its displayed size: asks for
    // it and waits, the window still drawn; none when it cannot be decoded or another source
    // is loaded meanwhile. Given `wanted` is not shown.
    std::optional<Full> full(std::optional<PreviewPicture> wanted = std::nullopt);

  signals:
    // Something was drawn or the request asked for last has ended.
    void changed();

  private:
    struct Asked {
        quint64 serial = 0;
        PreviewPicture wanted;
    };
    struct Found {
        PreviewPicture wanted;
        QImage picture;
        int64_t pts = 0;
        bool indexed = false;
    };
    TPicture* preview_;
    QThread thread_;
    PreviewWorker* worker_;
    quint64 generation_ = 0; // of the source
    bool open_ = false;
    QRect place_; // of the picture in the preview's canvas
    quint64 serial_ = 0;
    std::optional<Asked> asked_;
    quint64 floor_ = 1;       // the first serial of the source
    quint64 hidden_ = 0;      // a request whose picture no preview shows
    quint64 drawnSerial_ = 0; // of the picture drawn last
    quint64 endedSerial_ = 0; // the newest request answered to the end
    bool pending_ = false;
    bool drawnFound_ = false; // the picture drawn last is `found_`
    bool drawnIndexed_ = false;
    std::optional<Found> found_, full_;

    void post(const PreviewRequest& request);
    void answered(const PreviewAnswer& answer);
    void draw(const QImage& picture);
};
