// The frame size controls: original, custom (proportional, padded) and crop.
#include "app/p_main.h"
#include "common/helpers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"
#include "settings/framesize_rules.h"
#include "settings/p_setcrop.h"
#include "settings/setting_limits.h"
#include "source/frame_rate.h"
#include "source/preview_search.h"

#include "common/helpers_rules.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// Enables or disables the four custom-size controls together; each radio handler sets the crop
// button itself.
void enable_custom(Tmain* w, bool on) {
    for (QWidget* control :
         {static_cast<QWidget*>(w->EdCustomWidth2), static_cast<QWidget*>(w->EdCustomHeight2),
          static_cast<QWidget*>(w->cb_proportion2), static_cast<QWidget*>(w->cb_pad)})
        control->setEnabled(on);
}

// True only when the text parses as an integer above SIDE_MAX. Parsing as 64 bits lets a text too
// large for an int still count as above the limit. A text that is not a number reads false and is
// left as typed.
bool reads_above_limit(const TSpinEdit* field) {
    bool isNumber = false;
    const qlonglong value = field->Text().toLongLong(&isNumber);
    return isNumber && value > SIDE_MAX;
}

} // namespace

// In Original mode the custom fields are disabled and reset to the source's own size, so switching
// to Custom starts from that size.
void Tmain::radio_original2Click() {
    enable_custom(this, false);
    bt_setcrop->setEnabled(false);
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    EdCustomWidth2->SetValue(video.Width);
    EdCustomHeight2->SetValue(video.Height);
}

void Tmain::radio_custom2Click() {
    enable_custom(this, true);
    bt_setcrop->setEnabled(false);
}

void Tmain::radio_cropClick() {
    enable_custom(this, false);
    bt_setcrop->setEnabled(true);
}

// Writes the other field from the edited one while "Proportion" holds. The write does not
// run the other field's own update, so the two never chase each other.
static void follow(Tmain* w, TSpinEdit* edited, TSpinEdit* other, int from, int to, bool& busy) {
    // The busy flag stops the write to the other field from coming back into this function through
    // that field's change handler.
    if (busy || !w->cb_proportion2->isChecked())
        return;
    // A width or height text that gives no proportional value leaves the other field untouched.
    const std::optional<int> value = proportional_value(edited->Text(), from, to);
    if (!value)
        return;
    busy = true;
    other->SetText(QString::number(*value));
    // The ratio would push the other side past SIDE_MAX, so that side is clamped and Proportion is
    // cleared. With the box unchecked, cb_proportion2Click only re-clamps the height.
    if (reads_above_limit(other)) {
        other->SetValue(SIDE_MAX);
        w->cb_proportion2->setChecked(false);
        w->cb_proportion2Click();
    }
    busy = false;
}

void Tmain::EdCustomWidth2Change() {
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    // The width drives the height with the source's width and height as the ratio. The height
    // handler below passes the pair the other way round.
    follow(this, EdCustomWidth2, EdCustomHeight2, video.Width, video.Height, proportionBusy_);
}

void Tmain::EdCustomHeight2Change() {
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    follow(this, EdCustomHeight2, EdCustomWidth2, video.Height, video.Width, proportionBusy_);
}

void Tmain::cb_proportion2Click() {
    // Turning Proportion on recomputes the height from the width. A width that is not a number
    // shows an error and returns before the clamp. The clamp runs whether the box is on or off.
    if (cb_proportion2->isChecked()) {
        const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
        const std::optional<int> height =
            proportional_value(EdCustomWidth2->Text(), video.Width, video.Height);
        if (!height) {
            DialogService::instance().message(
                this, "", QString("'%1' is not a valid integer value").arg(EdCustomWidth2->Text()),
                MessageIcon::Error);
            return;
        }
        EdCustomHeight2->SetText(QString::number(*height));
    }
    if (EdCustomHeight2->Value() > SIDE_MAX)
        EdCustomHeight2->SetValue(SIDE_MAX);
}

void Tmain::EdCustomWidth2Exit() {
    // On leaving a field its text is rewritten from its numeric Value, so the text shown agrees
    // with the value assembly_settings reads.
    EdCustomWidth2->SetText(QString::number(EdCustomWidth2->Value()));
}
void Tmain::EdCustomHeight2Exit() {
    EdCustomHeight2->SetText(QString::number(EdCustomHeight2->Value()));
}

void Tmain::bt_setcropClick() {
    if (Decoder->VideoStreamCount() <= 0) {
        DialogService::instance().message(this, "Error", "The source video file is NOT loaded!",
                                          MessageIcon::Error);
        return;
    }
    PreviewSearches& previews = PreviewSearches::of(*this);
    std::optional<PreviewFeed::Full> picture;
    // When both split sliders sit at their ends, the whole video is selected and the middle frame
    // is used.
    if (split_begin->Value() == split_begin->MinValue() &&
        split_end->Value() == split_end->MaxValue()) {
        // The frame in the middle of the video, as a preview there would show it.
        const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
        const FrameRate rate = job_frame_rate(video);
        // Half of video_duration, passed through round_even and turned into a frame time at the
        // job's rate.
        const int64_t middle = start_frame_time({round_even(video_duration / 2.0), 0}, rate);
        picture =
            previews.feed(image_end).full(preview_picture(middle, rate, false, video.OwnTimes));
    } else {
        // The frame of the slider moved last, once its search has ended.
        TPicture* last = previews.askedLast() ? previews.askedLast() : image_end;
        picture = previews.feed(last).full();
    }
    // With no picture the dialog gets an empty image instead of failing.
    const QImage bitmap = picture ? picture->picture : QImage();
    QDir().mkpath(program_folder());
    const QString path = program_folder() + "test.bmp";
    // Another running copy may be writing its own frame to test.bmp: the dialog loads this
    // copy's frame from a file of its own, which then takes test.bmp's place whole.
    QTemporaryFile file(program_folder() + "test-XXXXXX.bmp");
    // The flush puts the bitmap in the file before LoadImageFile reads it by name while the file
    // is still open.
    if (!file.open() || !bitmap.save(&file, "BMP") || !file.flush()) {
        DialogService::instance().message(
            this, "", QString("Cannot create file \"%1\". %2").arg(path, file.errorString()),
            MessageIcon::Error);
        return;
    }
    setcrop->ImageEnView1->LoadImageFile(file.fileName());
    // After a successful rename the temporary name no longer exists, so auto-remove is turned off.
    // If the rename fails, the temporary file is removed when `file` goes out of scope, and
    // test.bmp keeps its old content.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) == 0)
        file.setAutoRemove(false);
    // Enables or disables the crop fields to match the view's current selection before the modal
    // run.
    setcrop->ImageEnView1SelectionChange();
    setcrop->exec();
}
