#pragma once
// Checking a task's output against this FFmpeg (container, encoders, filters) and reading
// what its options do to the output's length.

#include "platform/ffmpeg/ffexpected.h"
#include "platform/ffmpeg/ffoptions.h"

#include <QString>
#include <vector>

namespace ffoutput {

// Fails with a reason when the container cannot be found from the "-f" option or the file's
// extension, an encoder is missing, or a filter chain cannot be used.
bool plan(const QString& file, const std::vector<ffoptions::Option>& options,
          ffexpected::Output& plan, QString& error);

// Arguments the component adds after a task's output options, none of them given there: for
// JPEG images, those that keep the picture's limited YUV range and write them faster; for
// videos whose encoder takes 8-bit 4:2:0, that pixel format; for libx264, its frame threads
// on small machines (x264_frame_threads).
QStringList own_arguments(const QString& file, const std::vector<ffoptions::Option>& options);

// The frame threads libx264 is given on a machine with `cores` processor cores, 0 to leave
// x264 its own choice of 1.5 per core. Below four cores that choice leaves its frame threads
// waiting on each other's reference rows: on two cores its three threads keep the cores 90 %
// busy and five keep them 95 % busy, at 25 MB more memory per thread at 1080p. From four
// cores on x264 runs six or more and keeps its choice.
int x264_frame_threads(int cores);

// The name of the video codec this FFmpeg gives a file named `file` when no option names one
// ("mpeg1video" for ".mpg"); empty when the container takes no video.
QString default_video_codec(const QString& file);

// True when this FFmpeg can encode the default sound codec of the container that `extension`
// (".3gp") names.
bool default_audio_encoder_available(const QString& extension);

} // namespace ffoutput
