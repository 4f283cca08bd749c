/*
 * Works out how long a task's output should run, in microseconds. output_duration picks one video
 * and one audio input, from the output's maps or, without maps, the largest picture and the sound
 * with the most channels. input_window trims each length by the input's cuts, and output_window
 * stretches it by the filter factor and trims it by the output's cuts. The streams combine as the
 * shortest under -shortest and the longest otherwise.
 */
#include "platform/ffmpeg/ffexpected.h"

#include <algorithm>
#include <cmath>

namespace ffexpected {
namespace {

// What the input options leave of a stream of the given length.
std::optional<int64_t> input_window(const Input& in, const std::optional<int64_t>& length) {
    int64_t start = in.start.value_or(0);
    // -sseof counts back from the end: with a 10 s stream and -sseof -4 s the window starts at 6 s
    // and 4 s are left.
    if (in.startEof && length)
        start = *length + *in.startEof;
    start = std::max<int64_t>(0, start);
    std::optional<int64_t> left;
    if (length)
        left = std::max<int64_t>(0, *length - start);
    // -t wins over -to, as in FFmpeg
    std::optional<int64_t> cut = in.limit;
    // -to is an end time, so it becomes a length after the start: -ss 2 s with -to 5 s cuts 3 s.
    if (!cut && in.stop)
        cut = std::max<int64_t>(0, *in.stop - start);
    if (cut)
        left = left ? std::min(*left, *cut) : *cut;
    return left;
}

// What the output options leave of a stream of the given length; `shift` is where the input's
// window begins in the file's own clock when the output counts in it (-copyts).
std::optional<int64_t> output_window(const Output& out, int64_t shift,
                                     std::optional<int64_t> length, double factor,
                                     std::optional<int64_t> frameLimit = std::nullopt) {
    // Example: 8 s under setpts=0.5*PTS becomes 4 s; output -ss 1 s with -t 2 s ends at 3 s, which
    // leaves 2 s after the start.
    if (length)
        length = static_cast<int64_t>(std::llround(static_cast<double>(*length) * factor));
    const int64_t start = std::max<int64_t>(0, out.start.value_or(0) - shift);
    std::optional<int64_t> end;
    if (out.limit)
        end = start + *out.limit; // -t counts from the output's -ss
    else if (out.stop)
        end = *out.stop - shift;
    if (end)
        length = length ? std::min(*length, *end) : *end;
    if (length)
        length = std::max<int64_t>(0, *length - start);
    if (frameLimit)
        length = length ? std::min(*length, *frameLimit) : *frameLimit;
    return length;
}

} // namespace

int64_t output_duration(const std::vector<Input>& inputs, const Output& output) {
    const Input* video = nullptr;
    const Input* audio = nullptr;
    for (const Map& map : output.maps) {
        // Maps naming no existing input are skipped, Kind::Other fills neither slot, and the first
        // fitting map fills each slot.
        if (map.input < 0 || map.input >= static_cast<int>(inputs.size()))
            continue;
        const Input& in = inputs[static_cast<size_t>(map.input)];
        const bool any = map.kind == Map::Kind::Any;
        if (!video && in.hasVideo && (any || map.kind == Map::Kind::Video))
            video = &in;
        if (!audio && in.hasAudio && (any || map.kind == Map::Kind::Audio))
            audio = &in;
    }
    for (const Input& in : inputs) {
        if (!output.maps.empty())
            break;
        // Only a strictly larger picture or channel count wins, so on a tie the earlier input
        // keeps the slot.
        if (in.hasVideo && (!video || in.videoArea > video->videoArea))
            video = &in;
        if (in.hasAudio && (!audio || in.audioChannels > audio->audioChannels))
            audio = &in;
    }
    const auto shift = [&output](const Input& in) {
        return output.copyts ? in.origin + in.start.value_or(0) : 0;
    };
    std::vector<int64_t> streams;
    if (video && output.videoPossible)
        if (auto t =
                output_window(output, shift(*video), input_window(*video, video->videoDuration),
                              output.videoFactor, output.videoFrames))
            streams.push_back(*t);
    if (audio && output.audioPossible) {
        // Endless padding has no length of its own, so that audio counts only when the output's -t
        // or -to bounds it.
        const std::optional<int64_t> length =
            output.audioEndless ? std::nullopt : input_window(*audio, audio->audioDuration);
        if (auto t = output_window(output, shift(*audio), length, output.audioFactor))
            streams.push_back(*t);
    }
    if (streams.empty())
        return 0;
    return output.shortest ? *std::min_element(streams.begin(), streams.end())
                           : *std::max_element(streams.begin(), streams.end());
}

} // namespace ffexpected
