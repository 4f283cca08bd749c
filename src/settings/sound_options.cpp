// The sound source, volume, motion and tempo controls.
#include "app/dialog_folder.h"
#include "app/p_main.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/spinedit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Joined after "Audio Files|" to form the open dialog's filter; every pattern is upper-case and
// ends with a semicolon.
const QString AUDIO_EXTENSIONS =
    "*.WAV;*.WAVE;*.MP3;*.WMA;*.AAC;*.AC3;*.FLAC;*.ALAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;"
    "*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.DTS;*.G726;*.GSM;*.AIF;*.AIFF;*.AIFC;*.AU;*.SND;*.PCM;"
    "*.DSP;*.COOK;*.DCA;*.IMC;*.TTA;";

namespace {

// Only the other-audio choice uses the path field and its browse button, so the four radio
// handlers differ only in the flag they pass here.
void enable_other_audio(Tmain* w, bool on) {
    w->edit_otheraudio->setEnabled(on);
    w->bt_otheraudio->setEnabled(on);
}

// Leaving a field writes its value back as plain decimal text; the field clamps afterwards.
void normalise(TSpinEdit* field) {
    field->SetText(QString::number(field->Value()));
}

} // namespace

void Tmain::radio_anClick() {
    enable_other_audio(this, false);
}
void Tmain::radio_originalaudioClick() {
    enable_other_audio(this, false);
}
void Tmain::radio_backwardaudioClick() {
    enable_other_audio(this, false);
}
void Tmain::radio_otheraudioClick() {
    enable_other_audio(this, true);
}

void Tmain::bt_otheraudioClick() {
    FileDialogRequest request{"Audio Files|" + AUDIO_EXTENSIONS, 0, QString(), false};
    // The current audio path is passed before the loaded video's path, so dialog_start_folder can
    // take the folder from either.
    request.folder = dialog_start_folder({edit_otheraudio->text(), label_fromvideo->text()});
    const QString path = DialogService::instance().openFile(this, request);
    // An empty path leaves the field and the sound choice as they were.
    if (path.isEmpty())
        return;
    edit_otheraudio->setText(path);
    // A picked file also selects the other-audio choice, so it takes effect without a second
    // click.
    radio_otheraudio->setChecked(true);
}

void Tmain::ck_changevolumeClick() {
    // The field and its label follow the box on every click and are usable only while it is
    // checked.
    spin_volume->setEnabled(ck_changevolume->isChecked());
    Label4->setEnabled(ck_changevolume->isChecked());
}

void Tmain::radio_changemotionClick() {
    // Motion and tempo each have two radios: the change one enables the per-cent field and its
    // label, and the original one disables both.
    spin_motion->setEnabled(true);
    Label1->setEnabled(true);
}

void Tmain::radio_originalmotionClick() {
    spin_motion->setEnabled(false);
    Label1->setEnabled(false);
}

void Tmain::radio_changetempoClick() {
    spin_tempo->setEnabled(true);
    Label46->setEnabled(true);
}

void Tmain::radio_originaltempoClick() {
    spin_tempo->setEnabled(false);
    Label46->setEnabled(false);
}

void Tmain::spin_volumeExit() {
    normalise(spin_volume);
}
void Tmain::spin_motionExit() {
    normalise(spin_motion);
}
void Tmain::spin_tempoExit() {
    normalise(spin_tempo);
}
