/*
 * Gathers what the output rules read of the open source into one SourceFacts value. It holds the
 * file's info text, the job's frame rate, the sound channel count, frame size and bit rates, and
 * the picture's colour facts. It also records whether a default audio encoder exists for ".3gp"
 * output, which depends on the available encoders and not on the source.
 */
#include "settings/source_facts.h"

#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/ffoutput.h"
#include "source/frame_rate.h"

SourceFacts source_facts_of(const TFFDecoder& decoder) {
    const TVideoStreamInfo video = decoder.GetVideoStreamInfo();
    SourceFacts facts;
    facts.infoText = decoder.GetFileInfoText();
    // The images are read back at the job's rate, whatever the source's average.
    const FrameRate rate = job_frame_rate(video);
    facts.rateNum = rate.num;
    facts.rateDen = rate.den;
    facts.channels = decoder.GetAudioStreamInfo().Channels;
    facts.width = video.Width;
    facts.height = video.Height;
    facts.videoBitRate = video.BitRate;
    facts.fileBitRate = decoder.GetFileStreamInfo().BitRate;
    facts.amrEncoder = ffoutput::default_audio_encoder_available(".3gp");
    const TPictureInfo picture = decoder.GetPictureInfo();
    facts.picture = {picture.ColorSpace,    picture.ColorPrimaries,
                     picture.ColorTransfer, picture.FullRange,
                     picture.Rgb,           picture.Interlaced};
    return facts;
}
