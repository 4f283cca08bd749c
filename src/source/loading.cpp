// Accepting, probing and loading the source video.
#include "app/dialog_folder.h"
#include "app/p_main.h"
#include "common/file_kind.h"
#include "common/workfolder.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"
#include "source/cutrange_rules.h"
#include "source/frame_rate.h"
#include "source/loading_rules.h"
#include "source/preview_search.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

void Tmain::bt_loadClick() {
    FileDialogRequest request{"Video Files|" + SOURCE_EXTENSIONS, 0, QString()};
    request.folder = dialog_start_folder({label_fromvideo->text()});
    const QString path = DialogService::instance().openFile(this, request);
    if (!path.isEmpty())
        load_videofile(path);
}

void Tmain::load_videofile(const QString& path) {
    const auto fail = [this](const QString& text) {
        DialogService::instance().message(this, "", text, MessageIcon::Error);
    };
    if (!extension_in_list(file_extension(path), SOURCE_EXTENSIONS))
        return fail("Please load video file");
    // Opening a named pipe would wait for a writer, for good when none comes.
    if (const QString kind = special_file_kind(path); !kind.isEmpty())
        return fail(
            QString("%1 is %2, not a video file. Please load a video file.").arg(path, kind));
    if (const QString work = work_folder_holding(path); !work.isEmpty())
        return fail(QString("%1 is inside Tolvane's work folder %2, which every reverse job "
                            "empties. Please move the video to another folder and load it from "
                            "there.")
                        .arg(path, work));
    // The previews' decoders and what they were searching for belong to the file before.
    PreviewSearches& previews = PreviewSearches::of(*this);
    if (!Decoder->OpenFile(path)) {
        previews.close();
        return fail("File load error: " + Decoder->LastError());
    }
    if (Decoder->FirstVideoStream() < 0) {
        previews.close();
        return fail("***No video stream " + Decoder->LastError());
    }

    const bool hasSound = Decoder->FirstAudioStream() >= 0;
    radio_originalaudio->setEnabled(hasSound);
    radio_backwardaudio->setEnabled(hasSound);
    (hasSound ? radio_originalaudio : radio_an)->setChecked(true);

    const TFileStreamInfo file = Decoder->GetFileStreamInfo();
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    const bool durationKnown = file.Duration != DURATION_UNKNOWN;
    split_begin->setEnabled(durationKnown);
    split_end->setEnabled(durationKnown);
    // The sliders span the pictures: sound that starts earlier or runs on after them is no
    // part of any segment.
    if (video.Duration > 0)
        video_duration = video.Duration;
    else if (durationKnown)
        video_duration = file.Duration;
    const FrameRate rate = job_frame_rate(video);
    total_frames = frame_count({Decoder->VideoStreamCount(), video.Duration, durationKnown,
                                file.Duration, rate.num, rate.den},
                               total_frames);
    label_fromvideo->SetPath(path);

    EdCustomWidth2->SetValue(video.Width);
    EdCustomHeight2->SetValue(video.Height);

    frame_bitmap = QImage();
    frame_bitmap_pts = 0;
    Image_start->FillBlack();
    image_end->FillBlack();
    previews.open(*Decoder);

    {
        const QSignalBlocker quietBegin(split_begin), quietEnd(split_end);
        split_begin->SetMaxValue(total_frames);
        split_begin->SetValue(0);
        split_end->SetMaxValue(total_frames);
        split_end->SetValue(split_end->MaxValue());
    }
    for (TRxSlider* slider : {split_begin, split_end})
        slider->SetPageStep(slider_page_step(slider->MaxValue(), total_frames, rate));
    // Both ends are drawn, with every label, also when a slider keeps its value: a source with
    // as many frames as the one before would otherwise keep its black previews and old times.
    split_beginChange();
    split_endChange();
    // The segment is chosen next; a load from the menu would otherwise leave no control with
    // the focus.
    split_begin->setFocus(Qt::OtherFocusReason);
}
