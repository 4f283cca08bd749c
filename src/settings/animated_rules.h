#pragma once
// Animated pictures as outputs, for sharing: a .gif or .webp file that loops forever. They hold
// no sound; at the Original frame size their pictures are at most ANIMATED_WIDTH_LIMIT wide
// (a Custom size or a crop area is taken as chosen); a GIF's 256 colours come from a palette
// made for the clip and are dithered, so gradients do not band.

#include "settings/codec_limit_rules.h"

#include <QString>

enum class AnimatedFormat { None, Gif, Webp };

// The animated outputs' patterns, as the output extension list writes them: "*.GIF;*.WEBP;".
extern const QString ANIMATED_EXTENSIONS;

// The format by the output's extension, in any case; None for a video.
AnimatedFormat animated_format(const QString& outputPath);
// ".gif" or ".webp" as the user reads it ("A .gif file holds no sound").
QString animated_extension(AnimatedFormat format);

// The widest picture an animated output gets at the Original frame size: wide enough for a
// chat or a page, small enough to share.
inline constexpr int ANIMATED_WIDTH_LIMIT = 480;

struct PictureSize {
    int width = 0, height = 0;
    bool operator==(const PictureSize&) const = default;
};
// A picture of `width` x `height` made at most `limit` wide, in its proportion (the height
// rounded to the nearest pixel, at least 1); as it is when it is not wider.
PictureSize within_width(int width, int height, int limit = ANIMATED_WIDTH_LIMIT);

// The codec and muxer options of an animated output: " -c:v gif -loop 0" for GIF,
// " -c:v libwebp_anim -lossless 0 -quality 80 -loop 0" for WebP (FFmpeg's WebP muxer plays once
// by default). Empty for None.
QString animated_codec_options(AnimatedFormat format);

// The filter graph of a GIF: `chain` (the video chain's pieces, each beginning with ",") applied
// to the images (input 0) and to the same images read again (input 1), from which palettegen
// makes one palette for the whole clip; paletteuse dithers the pictures to it. The palette is
// made from a second reading, not from a copy of the pictures, so no picture waits in memory
// until the clip's last one has been seen. Its output is GIF_PICTURES.
QString gif_filter_graph(const QString& chain);
inline constexpr const char* GIF_PICTURES = "[gif]";

// What the user is told when a sound was chosen for an animated output, which holds none; empty
// for Mute or a video.
QString animated_sound_note(AnimatedFormat format, bool soundChosen);

// Why a GIF cannot show the pictures at their rate: a GIF times its pictures in hundredths of a
// second, and browsers show those shorter than 2 hundredths for 10, so above 50 a second it
// would play slowly. Empty when it can, and for other outputs.
QString animated_rate_problem(const OutputPictures& pictures);
