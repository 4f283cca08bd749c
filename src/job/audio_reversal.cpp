// The reversal of the extracted sound, "original.wav" into "backward.wav".
#include "common/workfolder.h"
#include "job/p_batchaudioc.h"
#include "job/stage_failure.h"
#include "platform/audio/audiofile.h"

// Reverses the work folder's extracted sound into backward.wav. On failure, the transform's last
// error becomes a failure text that names the work folder.
QString Tbatchaudioc::reverse_sound() {
    const QString tmp = work_folder() + "/";
    if (AudioTransform21->Reverse(tmp + "original.wav", tmp + "backward.wav"))
        return {};
    return stage_failure_text(AudioTransform21->LastError(), work_folder());
}

void Tbatchaudioc::AudioTransform21TransformBlock(int percent) {
    SetPercent(percent);
}
