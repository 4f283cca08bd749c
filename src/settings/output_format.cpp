// What the output rules read from the window: facts about the source and the settings.
#include "app/p_main.h"
#include "platform/ffmpeg/ffoutput.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/spinedit.h"
#include "settings/p_setcrop.h"
#include "settings/source_facts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

SourceFacts Tmain::source_facts() const {
    // Reads the source facts from the current Decoder each time it is called; nothing is cached.
    return source_facts_of(*Decoder);
}

AssemblySettings Tmain::assembly_settings() const {
    AssemblySettings s;
    // The first checked radio wins in this order. When none of the three is checked, the result is
    // Other.
    s.sound = radio_an->isChecked()              ? SoundSource::Mute
              : radio_originalaudio->isChecked() ? SoundSource::Original
              : radio_backwardaudio->isChecked() ? SoundSource::Reverse
                                                 : SoundSource::Other;
    s.changeVolume = ck_changevolume->isChecked();
    s.volume = spin_volume->Value();
    s.changeTempo = radio_changetempo->isChecked();
    s.tempo = spin_tempo->Value();
    s.changeMotion = radio_changemotion->isChecked();
    s.motion = spin_motion->Value();
    // Likewise, when neither Original nor Custom is checked, the frame size mode is Crop.
    s.frameSize = radio_original2->isChecked() ? FrameSizeMode::Original
                  : radio_custom2->isChecked() ? FrameSizeMode::Custom
                                               : FrameSizeMode::Crop;
    s.customWidth = EdCustomWidth2->Value();
    s.customHeight = EdCustomHeight2->Value();
    s.customWidthText = EdCustomWidth2->Text();
    s.customHeightText = EdCustomHeight2->Text();
    s.pad = cb_pad->isChecked();
    const TImageEnView* view = setcrop->ImageEnView1;
    // The crop rectangle is read from the crop dialog's selection in every mode, so it holds
    // whatever was last selected.
    s.cropLeft = view->SelectionLeft();
    s.cropTop = view->SelectionTop();
    s.cropRight = view->SelectionRight();
    s.cropBottom = view->SelectionBottom();
    s.sourcePath = label_fromvideo->text();
    s.otherAudioPath = edit_otheraudio->text();
    s.outputPath = output_path;
    s.containerVideoCodec = ffoutput::default_video_codec(output_path);
    // An unchecked Boomerang gives 0 loops.
    s.boomerangLoops = ck_boomerang->isChecked() ? boomerang_loops : 0;
    return s;
}

QString Tmain::ffcodec(const QString& outputPath) const {
    return ffcodec_rule(outputPath, source_facts());
}

QString Tmain::ffframesize(const QString& width, const QString& height,
                           const QString& outputPath) const {
    // ffframesize_rule parses both texts with whole_number, which throws std::invalid_argument
    // when either is not an integer.
    return ffframesize_rule(width, height, outputPath, Decoder->GetFileInfoText());
}
