// The decoder's seeking and its search for a picture.
#include "platform/ffmpeg/ffdecoder_state.h"

#include <algorithm>
#include <limits>

using namespace ffdecoding;

namespace {

constexpr int kMaxSeekRetries = 5;
// Streams whose packets carry no key flags at all are decoded as they come after this many.
constexpr int kMaxDroppedPackets = 2000;
// Without an index of its key frames, a file is decoded on rather than sought in when the
// picture searched for lies at most this far ahead.
constexpr int64_t kDecodeOnWithoutIndexUs = 1000000;

} // namespace

// After a seek, packets before the first key frame only decode into broken pictures, so they
// are dropped. Demuxers without an index (MPEG-TS, MPEG-PS) seek by timestamps read from
// the file and may land behind the key frame a backward seek asked for; a key frame later
// than the target then sends the seek further back, by an ever longer step.
bool TFFDecoder::State::startsPicture(int streamIndex) {
    if (!awaitKey)
        return true;
    if (!(packet->flags & AV_PKT_FLAG_KEY) && ++droppedPackets <= kMaxDroppedPackets)
        return false;
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts != AV_NOPTS_VALUE && keyTarget != AV_NOPTS_VALUE && pts > keyTarget &&
        seekFurtherBack(streamIndex, pts - keyTarget))
        return false;
    awaitKey = false;
    return true;
}

// Sends a backward seek that landed too late further back: by `late` (stream time base) and
// an ever longer step.
bool TFFDecoder::State::seekFurtherBack(int streamIndex, int64_t late) {
    const AVStream* stream = format->streams[streamIndex];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (keyTarget <= start || seekRetries >= kMaxSeekRetries)
        return false;
    const int64_t step = late + av_rescale_q(int64_t(AV_TIME_BASE) << seekRetries, AV_TIME_BASE_Q,
                                             stream->time_base);
    const int64_t earlier = std::max(start, keyTarget - step);
    const bool further = lastRetryTarget == AV_NOPTS_VALUE || earlier < lastRetryTarget;
    ++seekRetries;
    lastRetryTarget = earlier;
    if (!further)
        return false;
    const int ret = earlier == start && rewindsByBytes()
                        ? av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE)
                        : av_seek_frame(format, streamIndex, earlier, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        return false;
    droppedPackets = 0;
    fromBeginning = earlier == start;
    if (codec)
        avcodec_flush_buffers(codec);
    return true;
}

bool TFFDecoder::Seek(int flags, int64_t positionUs) {
    if (!d->format)
        return d->fail("No file is open");
    const int streamIndex = d->codecStream >= 0 ? d->codecStream : d->firstVideo;
    int64_t target = positionUs;
    if (streamIndex >= 0) {
        const AVStream* stream = d->format->streams[streamIndex];
        // Rounding towards the wanted side keeps a backward seek from landing on the next
        // frame when the position falls between two ticks of the stream's clock.
        const auto rounding = (flags & SEEK_FLAG_BACKWARD) ? AV_ROUND_DOWN : AV_ROUND_UP;
        target = av_rescale_q_rnd(positionUs, AV_TIME_BASE_Q, stream->time_base, rounding) +
                 d->origin(stream);
    } else if (d->format->start_time != AV_NOPTS_VALUE) {
        target += d->format->start_time;
    }
    // Raw streams have no times to seek by, and MPEG-TS and MPEG-PS files find a time by
    // reading timestamps here and there, which can land after the first key frame.
    const bool rewind = positionUs <= 0 && d->rewindsByBytes();
    const int ret = rewind ? av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BYTE)
                           : av_seek_frame(d->format, streamIndex, target, flags);
    if (ret < 0)
        return d->fail(ret);
    d->restart();
    d->nextNumber = positionUs <= 0 ? 0 : -1;
    d->fromBeginning = positionUs <= 0 && !(flags & SEEK_FLAG_ANY);
    d->awaitKey = !(flags & SEEK_FLAG_ANY) && streamIndex >= 0;
    d->keyTarget = (flags & SEEK_FLAG_BACKWARD) ? target : AV_NOPTS_VALUE;
    d->lastRetryTarget = AV_NOPTS_VALUE;
    d->seekRetries = 0;
    d->droppedPackets = 0;
    return true;
}

bool TFFDecoder::DecodeVideoFrame(int stream) {
    if (!d->format)
        return d->fail("No file is open");
    if (stream < 0 || unsigned(stream) >= d->format->nb_streams ||
        !is_video(d->format->streams[stream]))
        return d->fail(AVERROR_STREAM_NOT_FOUND);
    if (stream != d->codecStream && !d->openDecoder(stream))
        return false;
    d->found = d->aiming = false;
    return d->decodeNext(stream);
}

bool TFFDecoder::State::decodeNext(int stream) {
    if (ahead->buf[0]) {
        deliver(ahead, aheadPts, false);
        return true;
    }
    const AVStream* st = format->streams[stream];
    for (;;) {
        int ret = avcodec_receive_frame(codec, incoming);
        if (ret == 0) {
            deliver(incoming, pictureTime(incoming, st));
            return true;
        }
        ended = ret == AVERROR_EOF || (ret == AVERROR(EAGAIN) && draining);
        if (ended)
            return fail(AVERROR_EOF);
        if (ret != AVERROR(EAGAIN))
            return fail(ret);
        ret = av_read_frame(format, packet);
        if (ret < 0) {
            if (ret != AVERROR_EOF && !(format->pb && avio_feof(format->pb)))
                return fail(ret);
            // A backward seek by timestamps can land after the last key frame before its
            // target, so that none comes any more.
            if (awaitKey && keyTarget != AV_NOPTS_VALUE && seekFurtherBack(stream, 0))
                continue;
            // Hand the decoder an empty packet so that it gives out the pictures it holds.
            draining = true;
            ret = avcodec_send_packet(codec, nullptr);
            if (ret < 0 && ret != AVERROR_EOF)
                return fail(ret);
            continue;
        }
        if (packet->stream_index != stream || !startsPicture(stream)) {
            av_packet_unref(packet);
            continue;
        }
        const bool skip = skippable(packet, st);
        if (skip) {
            const int64_t us = microsecondsFromStart(
                packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, st);
            skippedUs = std::max(skippedUs, us);
            leaveOut(us);
        }
        codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        ret = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        // A damaged packet is skipped like the decoder's own error concealment would.
        if (ret < 0 && ret != AVERROR_INVALIDDATA)
            return fail(ret);
    }
}

bool TFFDecoder::State::decodesOnSooner(int64_t afterUs, int64_t atUs) const {
    // A stream counted from its beginning is decoded from there anyway.
    if (counting)
        return true;
    AVStream* stream = format->streams[codecStream];
    // Demuxers that seek by timestamps read from the file index whatever packets they met
    // there, and those with a generic index only the key frames read so far.
    if ((format->iformat->flags & (AVFMT_GENERIC_INDEX | AVFMT_TS_DISCONT)) ||
        avformat_index_get_entries_count(stream) == 0)
        return atUs - afterUs <= kDecodeOnWithoutIndexUs;
    // Index entries give when a key frame is decoded, which can be earlier than when it is
    // shown by as many pictures as the stream holds back.
    const AVRational rate = stream->r_frame_rate.num > 0 ? stream->r_frame_rate : AVRational{25, 1};
    const int64_t heldBack =
        av_rescale_q(stream->codecpar->video_delay, av_inv_q(rate), AV_TIME_BASE_Q);
    const int64_t timestamp =
        av_rescale_q(atUs - heldBack, AV_TIME_BASE_Q, stream->time_base) + origin(stream);
    const AVIndexEntry* key =
        avformat_index_get_entry_from_timestamp(stream, timestamp, AVSEEK_FLAG_BACKWARD);
    return !key || microsecondsFromStart(key->timestamp, stream) <= afterUs;
}

TFFDecoder::Search TFFDecoder::State::finish(TFFDecoder::Search result) {
    aiming = false;
    found = result == TFFDecoder::Search::Found;
    foundAim = aim;
    return result;
}

bool TFFDecoder::AimAt(int64_t fromUs, int64_t toUs, bool last) {
    const State::Aim wanted{fromUs, toUs, last};
    const bool there = Holds(fromUs, toUs, last);
    d->aiming = true;
    d->aim = wanted;
    d->skipBeforeUs = fromUs - d->decodedSpanUs;
    if (there)
        return true;
    d->found = false;
    if (!d->codec || d->draining || d->delivered == 0 || d->framePts >= fromUs ||
        (d->counting && d->nextNumber < 0))
        return false;
    return d->decodesOnSooner(d->ahead->buf[0] ? d->aheadPts : d->framePts, fromUs);
}

bool TFFDecoder::AimedAt(int64_t fromUs, int64_t toUs, bool last) const {
    return d->aiming && d->aim == State::Aim{fromUs, toUs, last};
}

bool TFFDecoder::Holds(int64_t fromUs, int64_t toUs, bool last) const {
    return d->found && d->foundAim == State::Aim{fromUs, toUs, last};
}

void TFFDecoder::SetDecodedSpanBefore(int64_t spanUs) {
    d->decodedSpanUs = std::max<int64_t>(0, spanUs);
}

void TFFDecoder::SetOnPicture(std::function<void(const PictureNews&)> told) {
    d->told = std::move(told);
}

int TFFDecoder::Breaks() const {
    return d->breaks;
}

bool TFFDecoder::AtStreamEnd() const {
    return d->ended && d->delivered > 0 && !d->ahead->buf[0];
}

TFFDecoder::Search TFFDecoder::DecodeTowards(int pictures) {
    if (!d->aiming || !d->codec)
        return d->finish(Search::Ended);
    if (d->found)
        return d->finish(Search::Found);
    const State::Aim& aim = d->aim;
    for (int decoded = 0;;) {
        // Pictures of a stream without times, decoded after a seek elsewhere than its
        // beginning, cannot be told apart: the first one stays.
        if (d->counting && d->nextNumber < 0 && d->delivered > 0)
            return d->finish(Search::Ended);
        if (d->delivered > 0 && d->framePts >= aim.fromUs) {
            if (!aim.last)
                return d->finish(Search::Found);
            if (d->framePts > aim.toUs) {
                // No picture between: the one before is shown there, unless it was skipped.
                if (d->previous->buf[0] && d->skippedUs > d->previousPts) {
                    d->skipBeforeUs = d->skippedUs;
                    if (Seek(SEEK_FLAG_BACKWARD, d->skippedUs))
                        continue;
                }
                if (d->previous->buf[0])
                    d->stepBack();
                return d->finish(Search::Found);
            }
            // Within reach: only the next picture tells whether this is the last one.
        }
        if (decoded == pictures)
            return Search::Going;
        if (!d->decodeNext(d->codecStream)) {
            // The stream's last picture is the last one up to any time after it.
            const bool lastOfStream = aim.last && d->delivered > 0 && d->ended;
            return d->finish(lastOfStream ? Search::Found : Search::Ended);
        }
        ++decoded;
    }
}

int64_t TFFDecoder::FramePTS() const {
    return d->framePts;
}
