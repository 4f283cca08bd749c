#include "source/preview_search.h"

#include "app/p_main.h"
#include "common/helpers.h"
#include "common/helpers_rules.h"
#include "platform/ffmpeg/ffdecoder.h"

#include <QPainter>
#include <climits>

namespace {

// The seek attempts of a preview, in order; the first that succeeds is used.
constexpr int SEEK_ATTEMPTS[] = {
    SEEK_FLAG_BACKWARD, SEEK_FLAG_BACKWARD | SEEK_FLAG_ANY, 0, SEEK_FLAG_ANY, 0, SEEK_FLAG_BACKWARD,
    SEEK_FLAG_ANY};

// Draws the decoder's picture into a preview, converted straight into its fitted size: much
// cheaper than scaling the full frame down, which keeps dragging a slider fluid. Without
// `bitmap` the full frame is not converted.
void draw_picture(TFFDecoder& decoder, TPicture* picture, QImage* bitmap) {
    if (bitmap && !decoder.CopyFrameToBitmap(*bitmap))
        return;
    const TVideoStreamInfo video = decoder.GetVideoStreamInfo();
    QPixmap& canvas = picture->Canvas();
    const Edges fitted =
        fit_rect({0, 0, video.Width, video.Height}, {0, 0, canvas.width(), canvas.height()});
    QImage preview;
    if (decoder.CopyFrameToBitmap(preview,
                                  QSize(fitted.right - fitted.left, fitted.bottom - fitted.top))) {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(fitted.left, fitted.top), preview);
    } else if (bitmap) {
        draw_fitted(canvas, *bitmap);
    } else {
        return;
    }
    picture->CanvasChanged();
}

} // namespace

SearchStep search_step(TFFDecoder& decoder, const PreviewPicture& wanted, int pictures) {
    bool sought = false;
    if (!decoder.AimedAt(wanted.fromUs, wanted.toUs, wanted.last) &&
        !decoder.AimAt(wanted.fromUs, wanted.toUs, wanted.last)) {
        for (int flags : SEEK_ATTEMPTS)
            if ((sought = decoder.Seek(flags, wanted.seekUs)))
                break;
        if (!sought)
            return SearchStep::Failed;
        // The first picture after the seek, normally the key frame at or before the wanted one.
        switch (decoder.DecodeTowards(1)) {
        case TFFDecoder::Search::Ended:
            return SearchStep::Failed;
        case TFFDecoder::Search::Found:
            return SearchStep::Done;
        case TFFDecoder::Search::Going:
            break;
        }
        if (pictures <= 1)
            return SearchStep::KeyFrame;
        --pictures;
    }
    return decoder.DecodeTowards(pictures) == TFFDecoder::Search::Going ? SearchStep::Going
                                                                        : SearchStep::Done;
}

PreviewSearches& PreviewSearches::of(Tmain& main) {
    if (auto* searches = main.findChild<PreviewSearches*>(QString(), Qt::FindDirectChildrenOnly))
        return *searches;
    return *new PreviewSearches(main);
}

PreviewSearches::PreviewSearches(Tmain& main) : QObject(&main), main_(main) {
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &PreviewSearches::next);
}

bool PreviewSearches::step(const Search& s, int pictures) {
    TFFDecoder& decoder = *main_.Decoder;
    // Shown already, and still the decoder's picture (a slider handler runs twice for a step).
    if (s == drawn_ && decoder.Holds(s.wanted.fromUs, s.wanted.toUs, s.wanted.last))
        return true;
    switch (search_step(decoder, s.wanted, pictures)) {
    case SearchStep::Failed:
        return true;
    case SearchStep::KeyFrame:
        draw_picture(decoder, s.preview, nullptr);
        return false;
    case SearchStep::Going:
        return false;
    case SearchStep::Done:
        draw_picture(decoder, s.preview, &main_.frame_bitmap);
        drawn_ = s;
        return true;
    }
    return true;
}

void PreviewSearches::run(TPicture* preview, const PreviewPicture& wanted) {
    drop(preview);
    last_ = {preview, wanted};
    step(last_, INT_MAX);
}

void PreviewSearches::start(TPicture* preview, const PreviewPicture& wanted) {
    drop(preview);
    last_ = {preview, wanted};
    if (step(last_, 0))
        return;
    searches_.append(last_);
    turn_.start();
}

void PreviewSearches::drop(TPicture* preview) {
    searches_.removeIf([preview](const Search& s) { return s.preview == preview; });
    if (searches_.isEmpty())
        turn_.stop();
}

void PreviewSearches::dropAll() {
    searches_.clear();
    turn_.stop();
    last_ = drawn_ = {};
}

void PreviewSearches::settle() {
    turn_.stop();
    while (!searches_.isEmpty())
        step(searches_.takeFirst(), INT_MAX);
    // Another search may have moved the decoder on since the last one asked for ended.
    if (last_.preview)
        step(last_, INT_MAX);
}

void PreviewSearches::next() {
    if (searches_.isEmpty()) {
        turn_.stop();
        return;
    }
    // The newest search first: it is the one the user waits for.
    if (step(searches_.back(), 1)) {
        searches_.removeLast();
        if (searches_.isEmpty())
            turn_.stop();
    }
}
