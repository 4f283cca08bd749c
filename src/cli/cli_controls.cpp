/*
 * Applies a parsed reverse request to the main window's controls in a fixed order: sound, audio
 * track, speeds, segment, then crop, custom size or original size. Each step sets widgets and then
 * calls the same click or exit handlers a user's action would, so the window's own logic fills in
 * the values that depend on them. The first step that finds an option unusable with the loaded
 * video returns its message, and the later steps are not applied.
 */
#include "cli/cli_controls.h"

#include "app/p_main.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"
#include "settings/p_setcrop.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

namespace {

// AsLoaded leaves the sound choice as loading set it. FirstAudioStream() below zero means the
// video has no sound stream, which rules out Original and Reverse.
QString set_sound(Tmain& m, const ReverseRequest& r, const QString& input) {
    using S = ReverseRequest::Sound;
    switch (r.sound) {
    case S::AsLoaded:
        return {};
    case S::Mute:
        m.radio_an->setChecked(true);
        return {};
    case S::Original:
    case S::Reverse: {
        const bool original = r.sound == S::Original;
        QRadioButton* choice = original ? m.radio_originalaudio : m.radio_backwardaudio;
        if (m.Decoder->FirstAudioStream() < 0)
            return QString("%1 has no sound, so --sound %2 cannot be used.")
                .arg(input, original ? "original" : "reverse");
        choice->setChecked(true);
        return {};
    }
    case S::File:
        // As a user chooses it: "Other Audio File", then the file in the dialog of "...".
        m.radio_otheraudio->setChecked(true);
        m.bt_otheraudioClick();
        return {};
    }
    // Reached only for a value outside the enum.
    return {};
}

// The window takes the first sound track; the job takes the one chosen on the decoder.
QString set_audio_track(Tmain& m, const ReverseRequest& r, const QString& input) {
    // Tracks count from 1 on the command line and from 0 on the decoder, so --audio-track 2 asks
    // ChooseAudioStream(1). With no track given, nothing changes. With 1 track and --audio-track
    // 3, the text reads "… has 1 sound track, so --audio-track 3 cannot be used."
    if (!r.audioTrack || m.Decoder->ChooseAudioStream(*r.audioTrack - 1))
        return {};
    const int tracks = m.Decoder->AudioStreamCount();
    return QString("%1 has %2, so --audio-track %3 cannot be used.")
        .arg(input, tracks == 0   ? QString("no sound")
                    : tracks == 1 ? QString("1 sound track")
                                  : QString("%1 sound tracks").arg(tracks))
        .arg(*r.audioTrack);
}

void set_speeds(Tmain& m, const ReverseRequest& r) {
    // The click handler runs right after the box is set, so the controls that depend on it follow
    // before the volume value is set. A speed that is not given keeps its spin box's value and
    // selects the original choice.
    m.ck_changevolume->setChecked(r.volume.has_value());
    m.ck_changevolumeClick();
    if (r.volume)
        m.spin_volume->SetValue(*r.volume);
    (r.tempo ? m.radio_changetempo : m.radio_originaltempo)->setChecked(true);
    if (r.tempo)
        m.spin_tempo->SetValue(*r.tempo);
    (r.motion ? m.radio_changemotion : m.radio_originalmotion)->setChecked(true);
    if (r.motion)
        m.spin_motion->SetValue(*r.motion);
}

QString set_segment(Tmain& m, const ReverseRequest& r, const QString& input) {
    if (!r.start && !r.end)
        return {};
    // The slider positions come from the duration and the frame count, so an unknown length rules
    // out both options. A side that is not given keeps the slider where loading put it.
    if (m.Decoder->GetFileStreamInfo().Duration == DURATION_UNKNOWN)
        return QString("The length of %1 is not known, so --start and --end cannot be used.")
            .arg(input);
    if (r.start)
        m.split_begin->SetValue(slider_value_of(*r.start, m.total_frames, m.video_duration));
    if (r.end)
        m.split_end->SetValue(slider_value_of(*r.end, m.total_frames, m.video_duration));
    return {};
}

// Needs r.size to be set. A side of zero or below is not typed, which leaves it to the other
// field's exit handler when the ratio is kept.
void set_custom_size(Tmain& m, const ReverseRequest& r) {
    m.radio_custom2->setChecked(true);
    m.cb_pad->setChecked(r.pad);
    m.cb_proportion2->setChecked(r.keepRatio);
    // Typed into the fields, and each left; with "Proportion" the other field follows.
    if (r.size->width > 0) {
        m.EdCustomWidth2->SetText(QString::number(r.size->width));
        m.EdCustomWidth2Exit();
    }
    if (r.size->height > 0) {
        m.EdCustomHeight2->SetText(QString::number(r.size->height));
        m.EdCustomHeight2Exit();
    }
}

// "Set Cropping Area": the dialog opens on a frame of the video, and the area is drawn on it
// as its number fields would draw it.
QString set_crop(Tmain& m, Tsetcrop& setcrop, const CropArea& area) {
    // The zero timer can fire only while an event loop runs, so this relies on bt_setcropClick
    // running the dialog's loop before it returns. The lambda's references to locals are valid
    // because the timer is created and fires within this call. If the dialog is not visible when
    // the timer fires, nothing is drawn and shown stays false.
    m.radio_crop->setChecked(true);
    bool shown = false;
    QString problem;
    QTimer draw;
    draw.setSingleShot(true);
    QObject::connect(&draw, &QTimer::timeout, &setcrop, [&] {
        if (!setcrop.isVisible())
            return;
        shown = true;
        TImageEnView& view = *setcrop.ImageEnView1;
        const QSize frame = view.Image().size();
        if (crop_fits(area, frame.width(), frame.height())) {
            view.SelectionBase = TSelectionBase::iesbBitmap;
            // The end point is passed as position plus size plus one: x 10 and width 100 give 10
            // and 111.
            view.SelectRect(area.x, area.y, area.x + area.width + 1, area.y + area.height + 1);
            // Both selection handlers are called after the rectangle is set, so the dialog takes
            // up the new area.
            setcrop.ImageEnView1SelectionChanging();
            setcrop.ImageEnView1SelectionChange();
        } else {
            problem = QString("--crop %1,%2,%3,%4 does not lie inside the video's %5 x %6 "
                              "picture.")
                          .arg(area.x)
                          .arg(area.y)
                          .arg(area.width)
                          .arg(area.height)
                          .arg(frame.width())
                          .arg(frame.height());
        }
        // Closes the dialog whether or not the area fit, so bt_setcropClick can return.
        setcrop.Button1Click();
    });
    draw.start(0);
    m.bt_setcropClick();
    if (!shown)
        return "The cropping area could not be set.";
    return problem;
}

} // namespace

QString set_controls(Tmain& main, Tsetcrop& setcrop, const ReverseRequest& request,
                     const QString& input) {
    if (const QString problem = set_sound(main, request, input); !problem.isEmpty())
        return problem;
    if (const QString problem = set_audio_track(main, request, input); !problem.isEmpty())
        return problem;
    set_speeds(main, request);
    if (const QString problem = set_segment(main, request, input); !problem.isEmpty())
        return problem;
    // A crop takes precedence over a size: when a crop is given, the size options are not applied.
    if (request.crop)
        return set_crop(main, setcrop, *request.crop);
    if (request.size)
        set_custom_size(main, request);
    else
        main.radio_original2->setChecked(true);
    return {};
}
