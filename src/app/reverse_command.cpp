// The Reverse command: its checks, each refusal with its message, and the job's plan read
// once from the controls.
#include "app/dialog_folder.h"
#include "app/error_box.h"
#include "app/p_main.h"
#include "common/helpers_rules.h"
#include "common/workfolder.h"
#include "job/early_check_rules.h"
#include "job/early_checks.h"
#include "job/p_batchaudioc.h"
#include "job/plan_reading.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "settings/output_rules.h"
#include "settings/p_setcrop.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

// An empty, missing or folder path is refused before the decoder is asked; a source the decoder
// holds without any video stream is refused next, so later code can read video stream info.
bool Tmain::source_is_loaded(const QString& source) {
    if (!QFileInfo(source).isFile()) {
        error_box(this, "Please load video file at first!");
        return false;
    }
    if (Decoder->VideoStreamCount() <= 0) {
        error_box(this, "The source video file is NOT loaded!");
        return false;
    }
    return true;
}

std::optional<JobPlan> Tmain::job_checks(const QString& source) {
    // Shows the message and yields an empty optional, so each check can return it directly; a bare
    // std::nullopt further down means the user cancelled and gets no message.
    const auto refuse = [this](const QString& text) {
        error_box(this, text);
        return std::nullopt;
    };
    const QString folder = work_folder();
    // mkpath also succeeds on an existing folder, so the writable test is what catches a folder
    // that exists but is read-only.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return refuse("Can not create tmp folder. Please be sure the installation folder is NOT "
                      "read only!");
    // Whitespace-only text counts as no choice; only a named file goes on to other_audio_problem.
    if (radio_otheraudio->isChecked() && edit_otheraudio->text().trimmed().isEmpty())
        return refuse("Please select the audio file");
    if (radio_otheraudio->isChecked())
        if (const QString problem = other_audio_problem(edit_otheraudio->text());
            !problem.isEmpty())
            return refuse(problem);
    const TImageEnView& crop = *setcrop->ImageEnView1;
    // A selection whose right and bottom are both 0 is taken as never set.
    if (radio_crop->isChecked() && crop.SelectionRight() == 0 && crop.SelectionBottom() == 0)
        return refuse("Please set cropping area!");
    const TVideoStreamInfo video = Decoder->GetVideoStreamInfo();
    // The selection is measured against the decoder's picture size, so a crop drawn for a
    // different source is caught here.
    if (radio_crop->isChecked() &&
        !crop_inside_frame({crop.SelectionLeft(), crop.SelectionTop(), crop.SelectionRight(),
                            crop.SelectionBottom()},
                           video.Width, video.Height))
        return refuse(QString("The cropping area from (%1, %2) to (%3, %4) does not lie inside "
                              "the video's %5 x %6 picture. Please set the cropping area again.")
                          .arg(crop.SelectionLeft())
                          .arg(crop.SelectionTop())
                          .arg(crop.SelectionRight())
                          .arg(crop.SelectionBottom())
                          .arg(video.Width)
                          .arg(video.Height));
    // Each slider is scaled by its own maximum onto video_duration.
    const Segment segment = segment_of(split_begin->Value(), split_begin->MaxValue(),
                                       split_end->Value(), split_end->MaxValue(), video_duration);
    // The message shows the end as start plus length, the same values the job would use.
    if (segment_is_empty(segment))
        return refuse(QString("The segment to reverse is empty: its end (%1) is not after its "
                              "start (%2). Please move the end slider past the start slider.")
                          .arg(timecode_text(segment.startUs + segment.lengthUs),
                               timecode_text(segment.startUs)));

    // The second argument is true only when the begin slider sits at its minimum, so the segment
    // starts at the source's start.
    const SaveDialogSetup setup =
        save_dialog_setup(source, split_begin->Value() == split_begin->MinValue());
    FileDialogRequest request{setup.filter, 0, setup.defaultExt};
    request.folder = dialog_start_folder({source});
    output_path = DialogService::instance().saveFile(this, request);
    // An empty name means the save dialog was cancelled.
    if (output_path.isEmpty())
        return std::nullopt;
    if (same_file(output_path, source))
        return refuse("The reversed file name is as same as source file");
    // Checked only after a name exists, since the dialog is what produces output_path.
    if (radio_otheraudio->isChecked() && same_file(output_path, edit_otheraudio->text()))
        return refuse(QString("The reversed file name is as same as the audio file chosen for "
                              "its sound, %1. Please choose another name for the reversed video.")
                          .arg(output_path));
    if (const QString problem = output_folder_problem(output_path); !problem.isEmpty())
        return refuse(problem);
    if (const QString problem = output_format_problem(output_path); !problem.isEmpty())
        return refuse(problem);
    // From here on the job's plan answers: the controls are read once.
    JobPlan plan = read_plan(source, segment);
    if (const QString problem = codec_limit_problem(plan.outputPictures); !problem.isEmpty())
        return refuse(problem);
    // crop_cut answers only when the plan's settings call for a crop; its cut is checked against
    // the same selection and picture size used above.
    if (const std::optional<CropCut> cut = crop_cut(plan.settings, plan.facts))
        if (const QString problem =
                crop_cut_problem(*cut,
                                 {crop.SelectionLeft(), crop.SelectionTop(), crop.SelectionRight(),
                                  crop.SelectionBottom()},
                                 video.Width, video.Height);
            !problem.isEmpty())
            return refuse(problem);
    // Only informs; the job still goes ahead after the user closes it.
    if (const QString note = animated_sound_note(plan.animated, plan.soundLeftOut); !note.isEmpty())
        DialogService::instance().message(this, "", note, MessageIcon::Information);
    if (const QString work = work_folder_holding(plan.output); !work.isEmpty())
        return refuse(QString("%1 is inside Tolvane's work folder %2, which every job empties. "
                              "Please choose another folder for the reversed video.")
                          .arg(plan.output, work));
    if (const QString problem = output_name_problem(plan.output); !problem.isEmpty())
        return refuse(problem);
    // Declining the replacement cancels without a message.
    if (QFileInfo::exists(plan.output) &&
        !DialogService::instance().confirm(
            this, "Confirm", plan.output + " already exists.\nDo you want to replace it?"))
        return std::nullopt;
    // Emptied only once nothing the user named can still be in it.
    if (!folder_is_empty(folder))
        clear_folder(folder, batchaudioc->Controls());
    // Measured after the work folder is emptied, for both the work folder and the output's folder.
    if (const QString problem =
            plan_disk_use(plan, *Decoder, folder, QFileInfo(plan.output).absolutePath());
        !problem.isEmpty())
        return refuse(problem);
    return plan;
}

// Reads the output controls through assembly_settings, fills in the source path, and leaves the
// plan's contents to plan_of with the decoder and segment.
JobPlan Tmain::read_plan(const QString& source, const Segment& segment) const {
    AssemblySettings settings = assembly_settings();
    settings.sourcePath = source;
    return plan_of(*Decoder, settings, segment);
}
