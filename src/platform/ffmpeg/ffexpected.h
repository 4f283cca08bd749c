#pragma once
// The output time a task is expected to reach, worked out from what its inputs hold and
// what its options cut, stretch and leave out, the way the `ffmpeg` program maps streams.

#include <cstdint>
#include <optional>
#include <vector>

namespace ffexpected {

// One probed input and its input options (times in microseconds).
struct Input {
    bool hasVideo = false;
    bool hasAudio = false;
    int64_t videoArea = 0; // width × height; FFmpeg maps the largest picture
    int audioChannels = 0; // FFmpeg maps the sound with the most channels
    std::optional<int64_t> videoDuration, audioDuration;
    int64_t origin = 0;              // the file's start in its own clock
    std::optional<int64_t> start;    // -ss
    std::optional<int64_t> startEof; // -sseof (negative)
    std::optional<int64_t> limit;    // -t
    std::optional<int64_t> stop;     // -to
};

// A "-map" of the output: streams of one input, of one kind or of any.
struct Map {
    int input = 0;
    enum class Kind { Any, Video, Audio, Other } kind = Kind::Any;
};

// The output side of a task.
struct Output {
    bool videoPossible = true; // the container takes pictures and -vn is not given
    bool audioPossible = true; // the container takes sound and -an is not given
    double videoFactor = 1;    // output time over input time of the video filters
    double audioFactor = 1;
    std::optional<int64_t> start; // -ss
    std::optional<int64_t> limit; // -t
    std::optional<int64_t> stop;  // -to
    bool shortest = false;
    bool copyts = false;                // -ss and -to count in the input file's own clock
    std::optional<int64_t> videoFrames; // the time of -frames:v pictures at the -r rate
    bool audioEndless = false;          // the audio filters pad on without end ("apad")
    // The streams the output takes; none: FFmpeg's own choice, the largest picture and the
    // sound with the most channels.
    std::vector<Map> maps;
};

// Microseconds; 0 when nothing of the task has a known length.
int64_t output_duration(const std::vector<Input>& inputs, const Output& output);

} // namespace ffexpected
