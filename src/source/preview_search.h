#pragma once
// The search for the picture a preview shows, and the searches that go on in the event loop
// while a thumb is dragged.

#include "source/cutrange_rules.h"

#include <QObject>
#include <QTimer>
#include <QVector>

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

// The main window's preview searches. What they find is drawn into the preview and, converted
// at full size, into `frame_bitmap`; a key frame met on the way while a thumb is dragged is
// drawn into the preview alone. Searches that go on in the event loop take one picture at a
// time, so a thumb being dragged never waits for them; each preview has at most one, and a
// newer one replaces it.
class PreviewSearches : public QObject {
    Q_OBJECT
  public:
    // The window's own, made when first asked for.
    static PreviewSearches& of(Tmain& main);

    // Searches for `preview`'s picture now, to the end.
    void run(TPicture* preview, const PreviewPicture& wanted);
    // Takes the first step now (the seek and its key frame, when decoding on is not quicker)
    // and goes on in the event loop.
    void start(TPicture* preview, const PreviewPicture& wanted);
    void dropAll();
    // Ends every search now and leaves the decoder on the picture asked for last.
    void settle();
    bool pending() const { return !searches_.isEmpty(); }

  private:
    struct Search {
        TPicture* preview = nullptr;
        PreviewPicture wanted;
        bool operator==(const Search&) const = default;
    };
    explicit PreviewSearches(Tmain& main);
    Tmain& main_;
    QVector<Search> searches_;
    Search last_;  // asked for last
    Search drawn_; // drawn last into `frame_bitmap`
    QTimer turn_;
    // Goes at most `pictures` pictures further; true when the search has ended.
    bool step(const Search& s, int pictures);
    void drop(TPicture* preview);
    void next();
};
