#pragma once
// The decoding behind one preview, on a thread of its own, so that the window never waits for
// it: the worker searches for the picture asked for last, converts it to the preview's size,
// and keeps the pictures it passes near it, so that a step back is shown without decoding.

#include "platform/ffmpeg/ffdecoder.h"
#include "source/cutrange_rules.h"
#include "source/preview_index.h"
#include "source/preview_runs.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct PreviewRequest {
    quint64 serial = 0;
    PreviewPicture wanted;
    QSize size;          // of the picture in the preview
    bool drafts = false; // while a thumb is dragged: the first picture after a seek as well
    bool full = false;   // the picture at its displayed size as well
};

struct PreviewAnswer {
    quint64 serial = 0;
    PreviewPicture wanted;
    QImage preview;       // at the request's size
    QImage full;          // when asked for
    int64_t pts = 0;      // of the picture
    bool found = false;   // the search's picture (a draft is not)
    bool indexed = false; // found in the file's index
    bool ended = false;   // the last answer to the request
    QString error;        // why nothing was found
};

struct PreviewSource {
    QString path;
    ffsourcetiming::VideoTiming timing; // as the window's decoder measured it
    bool ownTimes = true;
    int64_t frameUs = 40000;             // a frame of the job's grid
    QSize frameSize;                     // as displayed
    std::shared_ptr<PreviewIndex> index; // the file's, shared by both previews; none without
                                         // times of its own
};

class PreviewWorker : public QObject {
    Q_OBJECT
  public:
    // `answer` is called on the worker's thread.
    explicit PreviewWorker(std::function<void(const PreviewAnswer&)> answer);
    ~PreviewWorker() override;

    // These run on the worker's thread.
    void open(const PreviewSource& source);
    void close();
    // Replaces the request before, whose search ends.
    void ask(const PreviewRequest& request);

  private:
    std::function<void(const PreviewAnswer&)> answer_;
    std::unique_ptr<TFFDecoder> decoder_;
    PreviewSource source_;
    PreviewRuns runs_;
    int breaks_ = 0;
    std::optional<PreviewRequest> asked_;
    bool searching_ = false;
    // Pictures decoded near the ones asked for, their previews not made yet; newest last.
    std::deque<TKeptPicture> kept_;
    QSize keptSize_;
    bool turnDue_ = false;

    void schedule();
    void turn();
    void searchTurn(const PreviewRequest& r);
    bool answerFromRuns(const PreviewRequest& r);
    bool answerFromIndex(const PreviewRequest& r);
    void answerFound(const PreviewRequest& r);
    void told(const TFFDecoder::PictureNews& news);
    void makeKeptPreview();
    void trim(int64_t aroundUs);
};
