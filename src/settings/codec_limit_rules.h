#pragma once
// What an output's video codec cannot carry, known before the work: frame rates that FFmpeg
// would meet by dropping or repeating pictures, picture sizes the encoder refuses, pictures
// larger than the container can hold. Each limit is either met with options that keep every
// picture at its time, or the job is refused with a message that names the limit and an
// extension that keeps every picture.

#include "source/loading_rules.h"

#include <QString>
#include <cstdint>

// The pictures the assembly writes.
struct OutputPictures {
    QString extension;  // ".mpg", any case
    QString videoCodec; // as the assembly names it or FFmpeg picks it: "mpeg1video", "rv20"
    FrameRate rate;     // the job's frame rate, at which the images are read; 25 when unusable
    int width = 0, height = 0;
    // How many frames of `rate` the output lasts: the segment's pictures, stretched by a
    // slower motion. 0 when not known.
    int64_t frames = 0;
};

// The rate the output's video carries the pictures at and how often each picture appears in
// it: a codec with a fixed table of rates carries a slow rate at a whole multiple, showing
// each picture that many times for exactly its own time (15 a second as 30, each twice).
struct CarriedRate {
    FrameRate rate;
    int repeats = 1;
};
CarriedRate carried_rate(const OutputPictures& pictures);

// Output options that keep every picture: " -r 30 -fps_mode cfr" for the whole multiple of a
// slow rate,
// " -maxrate 12000000 -bufsize 480000" to keep RealVideo's pictures under the 64 kB that
// a .rm packet holds. Empty when the codec needs none.
QString codec_limit_options(const OutputPictures& pictures);

// The message that refuses the job when its output would lose or repeat pictures, or cannot
// be written; empty when the output keeps every picture.
QString codec_limit_problem(const OutputPictures& pictures);
