#pragma once
// The disk space a reverse job needs, and the words for a disk that lacks it.

#include <QString>
#include <cstdint>
#include <optional>

// Pictures the extraction writes for a segment: its length times the frame rate, rounded up;
// 25 per second when the rate is unknown.
int64_t segment_frame_count(int64_t lengthUs, int32_t rateNum, int32_t rateDen);

// Disk space of a 16-bit PCM WAV file of that length, in whole 4 KiB blocks with a block for its
// header; 0 without a rate or channels.
int64_t wav_bytes(int64_t lengthUs, int32_t sampleRate, int32_t channels);

struct SpaceInputs {
    int64_t frameBytes = 0; // one picture of the segment as the extraction writes it; 0: unknown
    int64_t lengthUs = 0;   // of the segment
    int32_t rateNum = 0, rateDen = 1;     // the source's frame rate
    int32_t sampleRate = 0, channels = 0; // the source's sound; 0 without
    bool extractSound = false;            // original.wav, in the source's channels
    bool reverseSound = false;            // backward.wav as well, always two channels
    bool outputSound = false;             // the output carries a sound stream
    int64_t outputBitRate = 0;   // the output's video bits per second; 0: encoded at a quality
    double outputTimeFactor = 1; // output length over segment length (slower motion: above 1)
    // One picture encoded alone at the output's settings, and as the pieces of a job in pieces
    // hold it (the same where the pieces are joined by copying them); 0: unknown.
    int64_t outputFrameBytes = 0, pieceFrameBytes = 0;
    bool piecesCopied = true;  // the pieces are the output's pictures, joined by copying
    int64_t rawFrameBytes = 0; // a decoded picture, taken for a picture when frameBytes is 0
    int64_t pieceStep = 1;     // piece lengths are a multiple of this
    // A boomerang or an animated picture reads all its images again at the end, so it is made
    // in one piece.
    bool wholeAtOnce = false;
    // The reversed sound's length in segment lengths: a boomerang's goes forward and back in
    // each of its loops.
    int reversedSoundLengths = 1;
};

struct SpaceNeed {
    int64_t work = 0;   // the work folder at its fullest
    int64_t output = 0; // the reversed video, written beside the chosen name
};

// The work folder holds every picture and the WAV files at once while the output is written;
// each picture is taken a fifth larger than the measured one, in whole 4 KiB blocks. An output
// encoded at a bit rate is taken at half as much again over its length, for the rate control of
// short pieces; one encoded at a quality at the measured picture for each picture of the
// segment (an intra picture, which the pictures that refer to others undercut; repeated
// pictures of a slower motion cost next to nothing), else at the pictures' total, which the
// older codecs at their best quality come close to.
SpaceNeed space_need(const SpaceInputs& in);
// The same job in pieces of `pieceFrames` pictures: the work folder holds one piece's pictures
// and the WAV files. The encoded pieces are written beside the output, and the join removes each
// one it has read while the output grows, so the output's disk holds the larger of the pieces
// (as much as the output's pictures where they are joined by copying) and the output, and two
// pieces' share of it.
SpaceNeed piece_space_need(const SpaceInputs& in, int64_t pieceFrames);

// Free bytes of the disk that holds a folder; negative when unknown.
struct FolderSpace {
    QString folder;
    int64_t free = -1;
};

// The message for the first disk that lacks room: the work folder's, then the output's; none
// when both have room or their free space is unknown. On one disk both needs are added up.
std::optional<QString> space_shortage(const SpaceNeed& need, const FolderSpace& work,
                                      const FolderSpace& output, bool oneDisk);

// How a job uses the disks: in one piece, or in pieces of `pieceFrames` pictures; `problem`
// is the message when not even the output and one piece fit.
struct DiskPlan {
    int64_t pieceFrames = 0; // 0: in one piece
    QString problem;
};
// What the work folder may take: its disk's free space, within `limitBytes` when that is not 0.
struct WorkRoom {
    FolderSpace folder;
    int64_t limitBytes = 0;
    bool alwaysInPieces = false; // asked for pieces even where the whole segment fits
};
// In one piece where it fits. Otherwise in pieces as long as fit: their pictures beside the WAV
// files in the work folder, and their share on the output's disk (on one disk, all of it), a
// multiple of the piece step long; pieces asked
// for where the whole fits are at most kDefaultPieceBytes of pictures. Free space that is not
// known is not counted against the job, as space_shortage does.
DiskPlan disk_plan(const SpaceInputs& in, const WorkRoom& work, const FolderSpace& output,
                   bool oneDisk);
inline constexpr int64_t kDefaultPieceBytes = 512'000'000;

// "900 bytes", "1.4 kB", "320 MB", "12 GB": powers of 1000, one decimal below 10.
QString byte_text(int64_t bytes);
// "500M", "2G", "1.5GB", "800 MiB", "4096": bytes, in powers of 1000 or, with "i", of 1024;
// none for anything else or 0.
std::optional<int64_t> parse_byte_size(const QString& text);
