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
};

struct SpaceNeed {
    int64_t work = 0;   // the work folder at its fullest
    int64_t output = 0; // the reversed video, written beside the chosen name
};

// The work folder holds every picture and the WAV files at once while the output is written;
// each picture is taken a fifth larger than the measured one, in whole 4 KiB blocks. An output
// encoded at a bit rate is taken at half as much again over its length, for the rate control of
// short pieces; one encoded at a quality at the pictures' total, which the older codecs at
// their best quality come close to.
SpaceNeed space_need(const SpaceInputs& in);

// Free bytes of the disk that holds a folder; negative when unknown.
struct FolderSpace {
    QString folder;
    int64_t free = -1;
};

// The message for the first disk that lacks room: the work folder's, then the output's; none
// when both have room or their free space is unknown. On one disk both needs are added up.
std::optional<QString> space_shortage(const SpaceNeed& need, const FolderSpace& work,
                                      const FolderSpace& output, bool oneDisk);

// "900 bytes", "1.4 kB", "320 MB", "12 GB": powers of 1000, one decimal below 10.
QString byte_text(int64_t bytes);
