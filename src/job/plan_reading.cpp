/*
 * Builds a job's plan in an order where later fields read earlier ones. plan_animated_output may
 * turn the sound to mute before the sound stream is chosen. The source's facts give the rate that
 * the extraction and the output counts use. The output's pictures give the repeats that the
 * planned output needs. cut_into_pieces then fills plan.pieces from the finished plan, reading the
 * pictures, the extraction, the rate, the settings and the repeats.
 */
#include "job/plan_reading.h"

#include "job/piece_rules.h"
#include "job/plan_rules.h"
#include "platform/ffmpeg/ffdecoder.h"
#include "platform/ffmpeg/ffinput.h"
#include "platform/ffmpeg/ffverify.h"
#include "settings/codec_limit_rules.h"
#include "settings/source_facts.h"

JobPlan plan_of(const TFFDecoder& decoder, const AssemblySettings& settings,
                const Segment& segment) {
    JobPlan plan;
    plan.source = settings.sourcePath;
    plan.sourceIdentity = file_identity(plan.source);
    plan.settings = settings;
    plan_animated_output(plan);
    plan.videoStream = decoder.FirstVideoStream();
    if (plan.extractsSound())
        plan.soundStream = decoder.ChosenAudioStream();
    if (settings.sound == SoundSource::Other) {
        plan.otherAudio = settings.otherAudioPath;
        // The other file's first sound stream, or -1 when it has none.
        plan.otherAudioStream = ffinput::sound_streams(plan.otherAudio).value(0, -1);
        plan.otherAudioSoundNumber = 0;
    }
    plan.segment = segment;
    plan.facts = source_facts_of(decoder);
    // The source's facts carry the job's one frame rate.
    plan.rate = {plan.facts.rateNum, plan.facts.rateDen};
    const TVideoStreamInfo video = decoder.GetVideoStreamInfo();
    plan.extraction =
        extraction_of(segment,
                      {plan.rate, video.StartTime, decoder.GetAudioStreamInfo().SampleRate,
                       video.OwnTimes, plan.videoStream, plan.soundStream},
                      decoder.InputSeekBefore(segment.startUs));
    plan.output = settings.outputPath;
    plan.extension = file_extension(plan.output);
    plan.outputPictures = output_pictures(plan.settings, plan.facts, plan.assembledPictures());
    plan.repeats = carried_rate(plan.outputPictures).repeats;
    plan.planned = planned_output(plan.assembledPictures(), plan.rate, plan.settings,
                                  ffverify::takes_sound(plan.output), plan.repeats);
    return plan;
}

void cut_into_pieces(JobPlan& plan, const TFFDecoder& decoder, int64_t pieceFrames) {
    plan.pieces.clear();
    const QVector<PieceRange> ranges = piece_ranges(plan.pictures(), pieceFrames);
    // A segment that fits in one piece leaves plan.pieces empty, and the job runs whole.
    if (ranges.size() < 2)
        return;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const PieceRange& range = ranges[i];
        // Each piece gets the seek point before its own first picture, taken on the source's grid.
        const int64_t seek =
            decoder.InputSeekBefore(grid_time(plan.extraction.firstFrame + range.first, plan.rate));
        const bool last = i + 1 == ranges.size();
        plan.pieces.append(
            {piece_extraction(plan.extraction, range, seek),
             last ? 0 : piece_output_pictures(range.count, plan.settings, plan.repeats)});
    }
}
