// The two segment sliders, their labels, the segment bar, the end previews and frame
// stepping.
#include "app/p_main.h"
#include "common/helpers.h"
#include "common/helpers_rules.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/rxslider.h"
#include "source/cutrange_rules.h"
#include "source/frame_rate.h"
#include "source/preview_search.h"

#include <QLabel>

namespace {

// Packs a slider's value and maximum for the rules in cutrange_rules, which work out bars, labels
// and frames from these two numbers alone.
SliderState state_of(const TRxSlider* s) {
    return {s->Value(), s->MaxValue()};
}

} // namespace

// The preview shows the frame of the job's grid at `positionUs`: the first frame the job
// writes (start) or the last (end), once the preview's decoder has found it; the window goes on
// meanwhile. While its thumb is dragged the key frame before it is shown on the way.
void Tmain::drawPreview(TPicture* picture, int64_t positionUs) {
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    const bool end = picture == image_end;
    // The preview passed decides the end flag, which makes preview_picture look for the last
    // picture up to the frame rather than the first from it. It also decides which slider's
    // dragging state is passed on.
    const PreviewPicture wanted =
        preview_picture(positionUs, job_frame_rate(video), end, video.OwnTimes);
    PreviewSearches::of(*this).show(picture, wanted, (end ? split_end : split_begin)->Dragging());
}

void Tmain::split_beginChange() {
    const SliderState b = state_of(split_begin), e = state_of(split_end);
    // The start may not pass the end. For example, start 120 with end 100 sets the start to 100
    // and returns without drawing, so the bar, labels and preview wait for the next change.
    if (e.value < b.value) {
        split_begin->SetValue(e.value);
        return;
    }
    const SegmentBar bar = bar_after_begin(b, e);
    split_position_front->setGeometry(bar.left, split_position_front->y(), bar.width,
                                      split_position_front->height());
    // Without a video stream only the bar moves, because the labels and previews need the stream's
    // duration and rate.
    if (Decoder->VideoStreamCount() <= 0)
        return;
    const CutLabels labels = cut_labels(b, e, video_duration, total_frames);
    Label_begintime->setText(labels.begintime);
    label_beginframe->setText(labels.beginframe);
    label_totaltime->setText(labels.totaltime);
    label_totalframe->setText(labels.totalframe);
    // Each relabelled text may be longer or shorter than before, so each label is resized to fit
    // it.
    for (QLabel* l : {Label_begintime, label_beginframe, label_totaltime, label_totalframe})
        l->adjustSize();
    describeEnds();
    // The segment is rebuilt from both sliders, so the preview shows the first frame of the job's
    // grid and not the raw slider time.
    const Segment segment = segment_of(b.value, b.maxValue, e.value, e.maxValue, video_duration);
    drawPreview(Image_start,
                start_frame_time(segment, job_frame_rate(Decoder->GetVideoStreamInfo())));
}

void Tmain::split_endChange() {
    const SliderState b = state_of(split_begin), e = state_of(split_end);
    // This mirrors the start handler: the end may not fall below the start, and nothing is drawn
    // in that case.
    if (b.value > e.value) {
        split_end->SetValue(b.value);
        return;
    }
    // Only the width changes, because the bar's left edge follows the start slider alone.
    split_position_front->resize(bar_width_after_end(b, e), split_position_front->height());
    if (Decoder->VideoStreamCount() <= 0)
        return;
    const CutLabels labels = cut_labels(b, e, video_duration, total_frames);
    Label_endtime->setText(labels.endtime);
    label_endframe->setText(labels.endframe);
    label_totaltime->setText(labels.totaltime);
    label_totalframe->setText(labels.totalframe);
    for (QLabel* l : {Label_endtime, label_endframe, label_totaltime, label_totalframe})
        l->adjustSize();
    describeEnds();
    const Segment segment = segment_of(b.value, b.maxValue, e.value, e.maxValue, video_duration);
    drawPreview(image_end, end_frame_time(segment, job_frame_rate(Decoder->GetVideoStreamInfo())));
}

void Tmain::SpinButton1DownClick() {
    // The current frame is read back from the label text, so "Frame 150" steps to 149 or 151. This
    // matches the slider value when its maximum equals total_frames, as loading sets it.
    const int n = frame_of_label(label_beginframe->text());
    // The n >= 1 check keeps the value from going below 0. The change handler is called right
    // after SetValue so the labels and preview follow the step.
    if (video_duration > 0 && n >= 1) {
        split_begin->SetValue(n - 1);
        split_beginChange();
    }
}

void Tmain::SpinButton1UpClick() {
    const int n = frame_of_label(label_beginframe->text());
    // The step up stops at total_frames, the slider maximum set on load.
    if (video_duration > 0 && n < total_frames) {
        split_begin->SetValue(n + 1);
        split_beginChange();
    }
}

void Tmain::SpinButton2DownClick() {
    const int n = frame_of_label(label_endframe->text());
    if (video_duration > 0 && n >= 1) {
        split_end->SetValue(n - 1);
        split_endChange();
    }
}

void Tmain::SpinButton2UpClick() {
    const int n = frame_of_label(label_endframe->text());
    if (video_duration > 0 && n < total_frames) {
        split_end->SetValue(n + 1);
        split_endChange();
    }
}
