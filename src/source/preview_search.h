#pragma once
// The search for the picture a preview shows, and the window's previews.

#include "source/cutrange_rules.h"
#include "source/preview_feed.h"

#include <QObject>

class TFFDecoder;
class TPicture;
class Tmain;

enum class SearchStep {
    Failed,   // every seek failed, or nothing could be decoded after the seek
    KeyFrame, // the decoder sought and holds the first picture after the seek; it goes on
    Going,    // it goes on
    Done,     // the decoder holds the picture, or the last one it could decode on the way
};

// Goes at most `pictures` pictures further towards `wanted`. A search that decoding on from the
// decoder's last picture would not finish as soon starts with the previews' seek attempts.
SearchStep search_step(TFFDecoder& decoder, const PreviewPicture& wanted, int pictures);

// The window's two previews, each fed by a decoder on a thread of its own (PreviewFeed).
class PreviewSearches : public QObject {
    Q_OBJECT
  public:
    // The window's own, made when first asked for.
    static PreviewSearches& of(Tmain& main);

    // The source the window's decoder has opened: each preview's decoder opens it too.
    void open(const TFFDecoder& source);
    // No source: nothing more is drawn.
    void close();
    // Shows `wanted` in `preview`; while its thumb is dragged, the key frame before it on the
    // way.
    void show(TPicture* preview, const PreviewPicture& wanted, bool dragging);
    bool pending() const;
    // Waits, the window still drawn, until both previews show the pictures asked for last.
    void settle();
    PreviewFeed& feed(TPicture* preview) const;
    // The preview whose picture was asked for last; none before the first.
    TPicture* askedLast() const { return askedLast_; }
    // The loaded file's index of previews; none without a file or without times of its own.
    std::shared_ptr<PreviewIndex> index() const { return index_; }

  signals:
    void changed();

  private:
    explicit PreviewSearches(Tmain& main);
    Tmain& main_;
    PreviewFeed* start_;
    PreviewFeed* end_;
    TPicture* askedLast_ = nullptr;
    std::shared_ptr<PreviewIndex> index_;
};
