#pragma once
// Rules of reversing from the command line: reading the options' values, placing them on the
// window's scales, naming the outputs of several inputs, the progress line and the exit code.

#include "settings/output_rules.h"
#include "settings/setting_limits.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// A whole number from `min` to `max` written in plain decimal digits; none otherwise.
std::optional<int> parse_whole(const QString& text, int min, int max);

// A place in the video: a frame number, bare ("150") or with its unit ("150f"), or a time with
// a colon or a decimal point ("1.5", "0:01.500", "00:00:01.5") or a unit ("5s", "1.5s",
// "500ms", "250000us").
struct VideoPosition {
    bool isTime = false;
    int64_t frame = 0;
    int64_t timeUs = 0;
    bool operator==(const VideoPosition&) const = default;
};
std::optional<VideoPosition> parse_position(const QString& text);

// The slider value for `position` on a slider from 0 to `maxValue` that spans `durationUs`: a
// frame is the value itself, a time the nearest value of the scale (halves to the even one);
// both are kept within the slider's range.
int slider_value_of(const VideoPosition& position, int maxValue, int64_t durationUs);

// "WxH", or with one side left out ("640x", "640", "x480") for the side that follows the other
// in the source's proportion. 0 stands for a side left out.
struct FrameSize {
    int width = 0, height = 0;
    bool operator==(const FrameSize&) const = default;
};
std::optional<FrameSize> parse_size(const QString& text);

// "X,Y,W,H": the crop dialog's left, top, width and height fields.
struct CropArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CropArea&) const = default;
};
std::optional<CropArea> parse_crop(const QString& text);
// True when the area lies within a picture of `width` x `height`.
bool crop_fits(const CropArea& area, int width, int height);

// The save dialog's answer for a typed `path`: the dialog's default extension is added when the
// name has none.
QString with_default_extension(const QString& path, const QString& defaultExt);

// The output in `folder` for `input`: the input's name with its own extension when that is an
// output extension, else with `defaultExt` (the save dialog's default for that input).
QString output_in_folder(const QString& folder, const QString& input, const QString& defaultExt);

// The one-line progress on a terminal: bar, stage and the dialog's progress line, cut to fit
// `columns`.
QString terminal_progress_line(const QString& stage, int percent, const QString& detail,
                               int columns);
// The plain progress lines (standard error is not a terminal) come at every new stage and every
// tenth of it: true when `percent` has reached a tenth above the last line's `printedPercent`.
bool plain_progress_due(int printedPercent, int percent);

// The inputs that a list names, one a line ("\n" or "\r\n" ends a line), each in the bytes
// the list holds (name_from_bytes); empty lines are passed over.
QStringList listed_inputs(const QByteArray& list);

// The sound a job takes, as the command line says it: "track 2 of 3 (stream 4)", ", reversed"
// after it, "none", or the other audio file and its stream.
struct SoundUse {
    SoundSource source = SoundSource::Original;
    int track = 1, tracks = 1; // the video's sound track taken, counted from 1, of how many
    int stream = -1;           // its index in the file
    QString otherAudio;
    int otherStream = -1;
};
QString sound_text(const SoundUse& use);

// A message as standard error shows it: when it has more than `maxLines` lines, its first
// lines, a line telling how many are left out, and its last three lines, where a failed job's
// message names its log (FFmpeg's error output for a damaged video runs to thousands of lines).
QString shortened_message(const QString& text, int maxLines);

enum class JobOutcome {
    Finished,  // "Process is finished!"
    Failed,    // a message of an error kind, or the job did not start
    Cancelled, // Cancel pressed on a signal
    Skipped,   // not begun: a signal came first
};
// 0 when every job finished; 128 + the signal when a signal cancelled or skipped a job; else 1.
int exit_code(const QVector<JobOutcome>& outcomes, int signal);
