#include "job/space_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Frames of a segment compress differently from the one that was measured: a fifth more. On
// grainy 1080p and 4K clips the work folder's estimate came out 1.2 times its real peak.
constexpr int64_t kMarginNum = 6, kMarginDen = 5;
// Rate control overshoots the asked bit rate; a piece's own cap keeps it below 1.45 times its
// share (its rate and a buffer of half its length, 0.9 full at the start).
constexpr long double kRateMargin = 1.5L;
// More than any sound codec of the output formats writes: 48 kHz stereo 16-bit PCM.
constexpr long double kOutputSoundBytesPerSecond = 192000;
// Disks give files whole blocks of 4 KiB.
constexpr int64_t kBlockBytes = 4096;

int64_t whole_blocks(int64_t bytes) {
    return (bytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

int64_t whole_up(long double value) {
    return static_cast<int64_t>(std::ceil(std::max(0.0L, value)));
}

} // namespace

int64_t segment_frame_count(int64_t lengthUs, int32_t rateNum, int32_t rateDen) {
    if (rateNum <= 0 || rateDen <= 0) {
        rateNum = 25;
        rateDen = 1;
    }
    const long double frames =
        static_cast<long double>(lengthUs) * rateNum / (static_cast<long double>(rateDen) * 1e6L);
    return whole_up(frames);
}

int64_t wav_bytes(int64_t lengthUs, int32_t sampleRate, int32_t channels) {
    if (sampleRate <= 0 || channels <= 0 || lengthUs <= 0)
        return 0;
    const long double samples = static_cast<long double>(lengthUs) * sampleRate / 1e6L;
    // The header FFmpeg's WAV writer puts before the samples is far below a block.
    return whole_blocks(kBlockBytes + whole_up(samples) * channels * 2);
}

namespace {

// One picture as the extraction writes it, with the margin, in whole blocks.
int64_t picture_bytes(int64_t frameBytes) {
    return whole_blocks((frameBytes * kMarginNum + kMarginDen - 1) / kMarginDen);
}

int64_t wav_files_bytes(const SpaceInputs& in) {
    int64_t bytes = 0;
    if (in.extractSound)
        bytes += wav_bytes(in.lengthUs, in.sampleRate, in.channels);
    if (in.extractSound && in.reverseSound)
        bytes += wav_bytes(in.lengthUs * in.reversedSoundLengths, in.sampleRate, 2);
    return bytes;
}

long double output_seconds(const SpaceInputs& in) {
    return in.lengthUs / 1e6L * in.outputTimeFactor;
}

int64_t at_bit_rate(const SpaceInputs& in) {
    return whole_up(in.outputBitRate / 8.0L * output_seconds(in) * kRateMargin);
}

// Pictures encoded at a quality, `frameBytes` each: the segment's, or fewer at a faster motion.
int64_t at_quality(const SpaceInputs& in, int64_t frameBytes) {
    const int64_t frames = segment_frame_count(in.lengthUs, in.rateNum, in.rateDen);
    return whole_up(frameBytes * frames * std::min(1.0L, (long double)in.outputTimeFactor));
}

int64_t output_bytes(const SpaceInputs& in, int64_t pictures) {
    int64_t bytes = in.outputBitRate > 0      ? at_bit_rate(in)
                    : in.outputFrameBytes > 0 ? at_quality(in, in.outputFrameBytes)
                                              : pictures;
    if (in.outputSound)
        bytes += whole_up(kOutputSoundBytesPerSecond * output_seconds(in));
    return bytes;
}

int64_t encoded_pieces_bytes(const SpaceInputs& in, int64_t pictures) {
    if (in.piecesCopied && in.outputBitRate > 0)
        return at_bit_rate(in);
    return in.pieceFrameBytes > 0 ? at_quality(in, in.pieceFrameBytes) : pictures;
}

// What the output's disk holds in a job in pieces of `pieceFrames`: the encoded pieces and then,
// while the join removes each piece it has read, the output, so at most the larger of the two,
// and two pieces' and a second's share of it for the piece being read and those read but not
// removed yet (the join removes a piece a second after its end).
// `pieces` and `output` are the segment's pictures as the work folder holds them, taken for
// what the pieces or the output take where nothing else is known.
int64_t pieces_and_output_bytes(const SpaceInputs& in, int64_t pieceFrames, int64_t pieces,
                                int64_t output) {
    const int64_t frames =
        std::max<int64_t>(1, segment_frame_count(in.lengthUs, in.rateNum, in.rateDen));
    const int64_t most = std::max(encoded_pieces_bytes(in, pieces), output_bytes(in, output));
    const int64_t second = segment_frame_count(1000000, in.rateNum, in.rateDen);
    return most + whole_up((long double)most * (2 * pieceFrames + second) / frames);
}

struct PieceShortage {
    int64_t piece = 0, sound = 0, output = 0;
    int64_t free = 0; // on the disk that lacks room
    int64_t pieceFrames = 0, limit = 0;
};

QString pictures_text(int64_t count) {
    return QStringLiteral("%1 picture%2").arg(count).arg(count == 1 ? "" : "s");
}

QString limit_note(int64_t limit) {
    return limit > 0 ? QStringLiteral(" The work folder is limited to %1.").arg(byte_text(limit))
                     : QString();
}

// ", 1.9 MB for the sound" where the job has sound files.
QString sound_text(int64_t sound) {
    return sound > 0 ? QStringLiteral(", %1 for the sound").arg(byte_text(sound)) : QString();
}

QString one_disk_shortage(const PieceShortage& s, const QString& work, const QString& output) {
    return QStringLiteral("Not enough free space in %1 and %2, which share one disk, even in "
                          "pieces: the job needs about %3 (%4 for the shortest piece, %5%6, %7 "
                          "for the reversed video and its pieces), %8 are free.")
               .arg(work, output, byte_text(s.piece + s.sound + s.output), byte_text(s.piece))
               .arg(pictures_text(s.pieceFrames), sound_text(s.sound), byte_text(s.output),
                    byte_text(s.free)) +
           limit_note(s.limit);
}

QString work_shortage(const PieceShortage& s, const QString& work) {
    return QStringLiteral("Not enough free space in %1, even in pieces: the job needs about %2 "
                          "for its work files (%3 for the shortest piece, %4%5), %6 are free.")
               .arg(work, byte_text(s.piece + s.sound), byte_text(s.piece))
               .arg(pictures_text(s.pieceFrames), sound_text(s.sound), byte_text(s.free)) +
           limit_note(s.limit);
}

QString output_shortage(const PieceShortage& s, const QString& output) {
    return QStringLiteral("Not enough free space in %1, even in pieces: the reversed video and "
                          "its pieces need about %2, %3 are free.")
        .arg(output, byte_text(s.output), byte_text(s.free));
}

// At most `room` over `perPicture`, or `count` where the room is unknown.
int64_t pictures_within(int64_t count, int64_t room, long double perPicture) {
    if (room < 0 || perPicture <= 0)
        return count;
    return std::min<int64_t>(count, static_cast<int64_t>(std::floor(room / perPicture)));
}

} // namespace

SpaceNeed space_need(const SpaceInputs& in) {
    const int64_t frames = segment_frame_count(in.lengthUs, in.rateNum, in.rateDen);
    const int64_t pictures = frames * picture_bytes(in.frameBytes);
    return {pictures + wav_files_bytes(in), output_bytes(in, pictures)};
}

SpaceNeed piece_space_need(const SpaceInputs& in, int64_t pieceFrames) {
    const int64_t frames = segment_frame_count(in.lengthUs, in.rateNum, in.rateDen);
    const int64_t picture = picture_bytes(in.frameBytes > 0 ? in.frameBytes : in.rawFrameBytes);
    const int64_t pictures = frames * picture_bytes(in.frameBytes);
    return {pieceFrames * picture + wav_files_bytes(in),
            pieces_and_output_bytes(in, pieceFrames, frames * picture, pictures)};
}

DiskPlan disk_plan(const SpaceInputs& in, const WorkRoom& work, const FolderSpace& output,
                   bool oneDisk) {
    const SpaceNeed whole = space_need(in);
    const int64_t limit = work.limitBytes;
    // Pieces do not make the output smaller.
    if (!oneDisk && output.free >= 0 && whole.output > output.free)
        return {0, *space_shortage({0, whole.output}, work.folder, output, false)};
    if ((in.wholeAtOnce || !work.alwaysInPieces) && (limit == 0 || whole.work <= limit) &&
        !space_shortage(whole, work.folder, output, oneDisk))
        return {};
    if (in.wholeAtOnce) {
        if (limit > 0 && whole.work > limit)
            return {0, QStringLiteral("The work files of this job need about %1, more than the "
                                      "work folder's limit of %2, and a boomerang or an animated "
                                      "picture is made in one piece.")
                           .arg(byte_text(whole.work), byte_text(limit))};
        return {0, *space_shortage(whole, work.folder, output, oneDisk)};
    }

    const int64_t frames = segment_frame_count(in.lengthUs, in.rateNum, in.rateDen);
    const int64_t step = std::max<int64_t>(1, in.pieceStep);
    const int64_t picture = picture_bytes(in.frameBytes > 0 ? in.frameBytes : in.rawFrameBytes);
    const int64_t sound = wav_files_bytes(in);
    // The output's disk holds the larger of the pieces and the output with a second's share of
    // it, and for each picture of a piece two pictures' share.
    const int64_t most = piece_space_need(in, 0).output;
    const long double outputPerPicture =
        frames > 0 ? (piece_space_need(in, frames).output - most) / (long double)frames : 0;
    const auto less = [](int64_t free, int64_t taken) {
        return free < 0 ? -1 : std::max<int64_t>(0, free - taken);
    };

    int64_t pieceFrames = frames;
    if (oneDisk) {
        pieceFrames = pictures_within(pieceFrames, less(work.folder.free, sound + most),
                                      picture + outputPerPicture);
    } else {
        pieceFrames = pictures_within(pieceFrames, less(work.folder.free, sound), picture);
        pieceFrames = pictures_within(pieceFrames, less(output.free, most), outputPerPicture);
    }
    if (limit > 0)
        pieceFrames = pictures_within(pieceFrames, less(limit, sound), picture);
    if (work.alwaysInPieces && limit == 0 && picture > 0)
        pieceFrames = std::min(pieceFrames, kDefaultPieceBytes / picture);
    pieceFrames = pieceFrames / step * step;
    if (pieceFrames >= frames)
        return {};
    if (pieceFrames >= step)
        return {pieceFrames, {}};

    // The work folder's limit first: where it cannot take one piece and the sound, that is
    // what the user must change, also where work and output share a disk with room.
    PieceShortage s{step * picture, sound, piece_space_need(in, step).output, 0, step, limit};
    const bool limited = limit > 0 && (work.folder.free < 0 || limit < work.folder.free);
    const int64_t workRoom = limited ? limit : work.folder.free;
    if (workRoom >= 0 && s.piece + s.sound > workRoom && (limited || !oneDisk)) {
        s.free = work.folder.free >= 0 ? work.folder.free : limit;
        return {0, work_shortage(s, work.folder.folder)};
    }
    if (oneDisk) {
        s.free = work.folder.free >= 0 ? work.folder.free : std::max<int64_t>(0, limit);
        return {0, one_disk_shortage(s, work.folder.folder, output.folder)};
    }
    s.free = output.free;
    return {0, output_shortage(s, output.folder)};
}

std::optional<QString> space_shortage(const SpaceNeed& need, const FolderSpace& work,
                                      const FolderSpace& output, bool oneDisk) {
    if (oneDisk) {
        const int64_t total = need.work + need.output;
        if (work.free < 0 || total <= work.free)
            return std::nullopt;
        return QStringLiteral("Not enough free space in %1 and %2, which share one disk: the job "
                              "needs about %3 (%4 for its work files, %5 for the reversed video), "
                              "%6 are free.")
            .arg(work.folder, output.folder, byte_text(total), byte_text(need.work),
                 byte_text(need.output), byte_text(work.free));
    }
    if (work.free >= 0 && need.work > work.free)
        return QStringLiteral("Not enough free space in %1: the job needs about %2 for its work "
                              "files, %3 are free.")
            .arg(work.folder, byte_text(need.work), byte_text(work.free));
    if (output.free >= 0 && need.output > output.free)
        return QStringLiteral("Not enough free space in %1: the reversed video needs about %2, "
                              "%3 are free.")
            .arg(output.folder, byte_text(need.output), byte_text(output.free));
    return std::nullopt;
}

std::optional<int64_t> parse_byte_size(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([0-9]+(?:\.[0-9]+)?)\s*(?:([kKmMgGtT])(i?)[bB]?|[bB])?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const long double number = match.captured(1).toDouble();
    const QString unit = match.captured(2).toUpper();
    const long double base = match.captured(3).isEmpty() ? 1000.0L : 1024.0L;
    const int power = unit.isEmpty() ? 0 : int(QStringLiteral("KMGT").indexOf(unit)) + 1;
    const long double bytes = number * std::pow(base, power);
    if (bytes < 1 || bytes > 9.0e18L)
        return std::nullopt;
    return static_cast<int64_t>(std::llround(bytes));
}

QString byte_text(int64_t bytes) {
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    while (value >= 999.5 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const QString number = value < 9.95
                               ? QString::number(value, 'f', 1)
                               : QString::number(static_cast<int64_t>(std::llround(value)));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}
