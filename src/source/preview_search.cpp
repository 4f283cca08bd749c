/*
 * Drives the two previews' searches. `search_step` moves a decoder toward a wanted picture,
 * spending a bounded number of decoded pictures per call. `PreviewSearches`, one per main window,
 * owns one feed per preview and a shared index for the loaded file, and forwards each feed's
 * `changed` signal.
 */
#include "source/preview_search.h"

#include "app/p_main.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "source/frame_rate.h"
#include "source/wait_drawn.h"

namespace {

// The seek attempts of a preview, in order; the first that succeeds is used.
constexpr int SEEK_ATTEMPTS[] = {
    SEEK_FLAG_BACKWARD, SEEK_FLAG_BACKWARD | SEEK_FLAG_ANY, 0, SEEK_FLAG_ANY, 0, SEEK_FLAG_BACKWARD,
    SEEK_FLAG_ANY};

} // namespace

SearchStep search_step(TFFDecoder& decoder, const PreviewPicture& wanted, int pictures) {
    bool sought = false;
    // A seek is needed only when the decoder neither is already headed for the picture nor can be
    // turned toward it. The attempts then go through the array until one succeeds.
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
        // `pictures` is this step's budget. Example: with 3, one picture is spent here and 2 more
        // on the way; with 1, the step ends at the key frame.
        if (pictures <= 1)
            return SearchStep::KeyFrame;
        --pictures;
    }
    // Any result other than Going ends the step as Done.
    return decoder.DecodeTowards(pictures) == TFFDecoder::Search::Going ? SearchStep::Going
                                                                        : SearchStep::Done;
}

PreviewSearches& PreviewSearches::of(Tmain& main) {
    // Only direct children are searched, so the single instance made here, owned by `main`, is
    // found again on later calls.
    if (auto* searches = main.findChild<PreviewSearches*>(QString(), Qt::FindDirectChildrenOnly))
        return *searches;
    return *new PreviewSearches(main);
}

PreviewSearches::PreviewSearches(Tmain& main)
    : QObject(&main), main_(main), start_(new PreviewFeed(main.Image_start, this)),
      end_(new PreviewFeed(main.image_end, this)) {
    for (PreviewFeed* feed : {start_, end_})
        connect(feed, &PreviewFeed::changed, this, &PreviewSearches::changed);
}

void PreviewSearches::open(const TFFDecoder& source) {
    const TVideoStreamInfo video = source.GetVideoStreamInfo();
    PreviewSource opened;
    opened.path = source.FileName();
    opened.timing = source.Timing();
    opened.ownTimes = video.OwnTimes;
    opened.frameUs = grid_time(1, job_frame_rate(video));
    opened.frameSize = QSize(video.Width, video.Height);
    // The index of the file before is freed once the previews' workers have let it go.
    index_.reset();
    // Only a source whose stream carries its own times gets an index. Otherwise the feeds receive
    // a null index.
    if (opened.ownTimes)
        index_ = std::make_shared<PreviewIndex>(opened.path, opened.timing, opened.frameUs);
    opened.index = index_;
    askedLast_ = nullptr;
    for (PreviewFeed* feed : {start_, end_})
        feed->open(opened);
}

void PreviewSearches::close() {
    askedLast_ = nullptr;
    index_.reset();
    for (PreviewFeed* feed : {start_, end_})
        feed->close();
}

PreviewFeed& PreviewSearches::feed(TPicture* preview) const {
    // Any preview other than the end image, null included, is served by the start feed.
    return preview == main_.image_end ? *end_ : *start_;
}

void PreviewSearches::show(TPicture* preview, const PreviewPicture& wanted, bool dragging) {
    askedLast_ = preview;
    feed(preview).show(wanted, dragging);
}

bool PreviewSearches::pending() const {
    return start_->pending() || end_->pending();
}

void PreviewSearches::settle() {
    // The wait ends once neither feed has a search pending.
    wait_drawn(this, [this] { return !pending(); });
}
