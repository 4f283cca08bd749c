#pragma once
// Rules of a job in pieces. When the work folder cannot hold every picture of the segment, the
// segment is reversed piece by piece from its end: each piece's pictures are extracted, put
// into reverse order, encoded into a piece file and removed, and one last step joins the
// pieces with the whole sound, reversed once, into the output.
//
// The pieces are encoded with the output's own video codec and options, so the join copies
// their pictures as they are: no picture is encoded twice, and every piece is encoded at the
// same quality settings. Only a codec that cannot be joined that way is encoded into an
// intermediate first and once more by the join.

#include "job/reverse_rules.h"
#include "settings/output_rules.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

// Pictures of the segment, counted from its first.
struct PieceRange {
    int64_t first = 0, count = 0;
    bool operator==(const PieceRange&) const = default;
};

// The segment of `frames` pictures in pieces of `pieceFrames`, the first piece holding its last
// pictures (the output's first) and the last piece what is left at its start. One piece when
// all fit in one.
QVector<PieceRange> piece_ranges(int64_t frames, int64_t pieceFrames);

// Piece lengths are a multiple of this many pictures: at a changed motion a piece then lasts a
// whole number of output frames, so the pieces follow each other without a picture repeated or
// left out where they meet. 1 without a changed motion.
int64_t piece_step(const AssemblySettings& settings);

// How many output pictures a piece of `count` pictures (a multiple of piece_step) is encoded
// to: each picture shown `repeats` times, stretched or squeezed by the motion.
int64_t piece_output_pictures(int64_t count, const AssemblySettings& settings, int repeats);

// The extraction of the pictures `range` of the segment that `whole` extracts; `seekUs` is where
// the input may seek before its first picture. Its sound is the whole segment's, extracted with
// the first piece.
Extraction piece_extraction(const Extraction& whole, const PieceRange& range, int64_t seekUs);

// The assembly's output option text taken apart: the options that encode the pictures (for
// the pieces), those that encode the sound, and the container's (for the join). Every option
// but the flags takes a value; " -y" goes to none of them.
struct SplitOptions {
    QString pictures, sound, container;
};
SplitOptions split_assembly_options(const QString& text);

// The option text with ",fps=RATE" added to its video filter chain (" -vf fps=RATE" when it
// has none).
QString with_rate_filter(const QString& options, const QString& rate);
// The value of the text's last " -r", empty when it has none.
QString rate_option(const QString& options);
// The text's video filter chain and picture aspect, and the text without them: what re-encodes
// pictures that already went through them.
QString picture_filters(const QString& options);
QString without_picture_filters(const QString& options);

// What keeps a piece encoded at a bit rate (" -b:v RATE" in `pictureOptions`) within one and a
// half times its share of the rate: rate control over a few seconds overshoots the asked rate
// by far (three times over 26 pictures of grainy 4K), so " -maxrate RATE" with a buffer of half
// the piece's length, at least a frame's worth, bounds it. Empty for pictures at a quality and
// where the options already cap the rate.
QString piece_rate_cap(const QString& pictureOptions, long double pieceSeconds,
                       long double frameSeconds);

// True when pieces encoded with `videoCodec` can be joined by copying their pictures.
bool joins_by_copy(const QString& videoCodec);
// What the pieces are encoded to where they cannot be joined by copying: H.264 at a quality
// that shows no loss.
QString intermediate_codec_options();

// The pieces' files: NUT keeps every codec FFmpeg writes with the codec's own times; RealVideo,
// which no container but RealMedia and AVI takes, goes into AVI (RealMedia files do not join).
QString piece_extension(const QString& videoCodec);

// The concat demuxer's list of the pieces' files, each with its length in microseconds.
QString concat_list(const QStringList& files, const QVector<int64_t>& durationsUs);
