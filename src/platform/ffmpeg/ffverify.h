#pragma once
// Checking a finished output file before it is handed to the user: it opens, reads to its
// end, holds the streams asked for, and lasts as long as expected.

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace ffverify {

// What the file is expected to hold.
struct Expected {
    bool sound = false;   // one sound stream must be there besides the pictures, else none
    int64_t duration = 0; // microseconds; 0 when unknown (not compared then)
    // How many pictures, from the first count to the second; -1 when they are not counted.
    int64_t pictures = -1, picturesMax = -1;
    // An animated picture (GIF, WebP) must loop forever.
    bool loopsForever = false;
    // One picture's time: where a frame is shown for several pictures' time (an animated WebP
    // holds a picture that does not change as the frame before, shown longer), it counts as
    // that many. 0: every frame is one picture.
    int64_t pictureUs = 0;
};

// What reading every packet of one stream found; times in microseconds.
struct StreamFacts {
    int64_t packets = 0;
    int64_t start = 0; // earliest packet time
    int64_t end = 0;   // latest packet time plus its duration
    int64_t longestPacket = 0;
    int64_t span() const { return end - start; }
};

// What reading the whole file found.
struct OutputFacts {
    QString openError;        // why it cannot be opened; empty when it can
    QString readError;        // why it cannot be read to its end; empty when it can
    StreamFacts video, sound; // the best stream of each kind; no packets when there is none
    int videoStreams = 0, soundStreams = 0, otherStreams = 0;
    // An animated picture's loop count, 0 for forever; none where the file stores none.
    std::optional<int> loopCount;
    // An animated WebP file's frames, each one's time on screen; empty for other files.
    QVector<int64_t> frameTimesUs;
};

// True when the container that FFmpeg picks for `path` by its extension carries sound.
bool takes_sound(const QString& path);

// Opens the file with libavformat and reads every packet of it; the stream times come from
// the packets, not from the header, so a file cut short shows it. An animated WebP file, which
// FFmpeg 5.1 cannot read, is read chunk by chunk: its frames are its pictures.
OutputFacts read_output(const QString& path);

// What is wrong with the file, in words that follow "the new file" ("holds no sound", "has
// pictures for 1.20 s where 2.00 s were expected"); empty when nothing is. It holds one
// picture stream, a sound stream exactly when one is asked for, and nothing else; as many
// pictures as asked for; and its sound starts within one picture of its pictures (and one
// sound packet, a sound encoder's start delay that not every container records). Every stream
// asked for must last the expected time, and the shortest of them no longer, give or take two
// frame intervals (one at each end: a last picture whose display time is not stored, an
// encoder's start offset), the longest sound packet (sound ends on a whole packet) and 2 % of
// the expected time (lengths that the inputs' headers state are not exact). An animated picture
// asked to loop forever must store that it does.
QString problem(const OutputFacts& facts, const Expected& expected);

// read_output and problem together.
QString check_output(const QString& path, const Expected& expected);

} // namespace ffverify
