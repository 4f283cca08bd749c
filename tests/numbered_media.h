#pragma once
// Sources whose every picture shows its number (two grey digits) and whose sound beeps four
// times a second, and readings of the outputs made of them: which source picture each output
// frame is, and where each beep of its sound lies.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

namespace numbered {

constexpr double kBeepEvery = 0.25; // seconds; each beep is centred between two ticks
constexpr int kSampleRate = 48000;

struct SourceRecipe {
    QString name;       // file name; its extension picks the container
    QStringList codecs; // FFmpeg arguments for the codecs (and the format)
    int fps = 25;       // the picture clock; picture n is numbered n
    double seconds = 4;
    QString keep;            // select expression over n: pictures left out make the rate vary
    double soundFrom = 0;    // the sound's span on the picture clock
    double soundTo = -1;     // -1: as long as the pictures; 0 without sound
    bool colourBand = false; // the lowest quarter of each picture a band of many colours
};

// A source whose picture n shows the digits of n (left half: n mod 10, right half: n / 10,
// each as a grey level) and whose sound beeps at 0.125 s + k * 0.25 s of the picture clock
// within [soundFrom, soundTo). With `colourBand`, the lowest quarter of each picture shows a
// band of hundreds of colours instead, and the digits are read above it (number_in).
QString make_source(const QString& folder, const SourceRecipe& s);

// The number each picture of a video shows, in order; with `colourBand`, read above the band.
QVector<int> picture_numbers(const QString& path, bool colourBand = false);

// When each picture of a source is shown, seconds after the first, and the number it shows.
// A raw stream's pictures have no times of their own: they follow each other at `fps`.
struct Timeline {
    QVector<double> times;
    QVector<int> numbers;

    // The end of the last picture.
    double end(double fps) const { return times.isEmpty() ? 0 : times.back() + 1 / fps; }
    // The number of the picture shown at `t`; times kept in milliseconds may be half a one off.
    int shown_at(double t) const;
    // Whether picture `number` is shown at some time from `a` to `b`.
    bool shown_within(int number, double a, double b) const;
};
Timeline timeline(const QString& path, double fps, bool colourBand = false);

// The centres of the beeps of a file's sound, seconds from its start, and its length.
struct Beeps {
    QVector<double> centres;
    double seconds = 0;
};
Beeps beeps(const QString& path);

// The pictures of an animated GIF or WebP file as shown at `fps`: a frame held for several
// pictures' time (a WebP file holds a picture that does not change so) counts as that many.
// WebP is read with libwebp, as FFmpeg 5.1 cannot read animated WebP.
QVector<QImage> animation_pictures(const QString& path, double fps);
// The number a picture shows, read above a colour band.
int number_in(const QImage& picture);
// How many different colours a picture holds.
int colours_in(const QImage& picture);
// How far the colour band of `picture` lies from that of `original`: the mean difference of a
// colour channel, over every pixel of the band.
double band_difference(const QImage& picture, const QImage& original);

// The output's pictures are the source's pictures at `frames` of the job's rate, in that order.
void verify_frames(const QVector<int>& shown, const Timeline& source, const QVector<int>& frames,
                   double rate);

// A boomerang of the segment [segmentStart, segmentEnd) at `rate`, played `loops` times: its
// sound holds every beep of the segment going forward, at its time after the segment's start,
// and going back, mirrored about the segment's last picture, which is heard once at each turn;
// the first picture's sound is heard once between two loops. Within one frame.
void verify_boomerang_sound(const QString& out, const SourceRecipe& s, double segmentStart,
                            double segmentEnd, int loops, double rate);

// The output's pictures are the source's pictures at frames `first` .. `first + count - 1` of
// the job's rate, backwards: each the picture the source shows at that frame's time. Where the
// source's pictures do not lie on the rate's grid, one that it shows within a frame of it: a
// segment that starts in a gap between two pictures starts with the next.
void verify_pictures(const QVector<int>& shown, const Timeline& source, int first, int count,
                     double rate, bool onGrid);

// Every beep of the segment's sound, and no other, where it belongs: with the reversed sound
// at the output time of the picture it was recorded with, with the original sound as far from
// the output's start as it was from the segment's start. Within one frame.
void verify_sound(const QString& out, const SourceRecipe& s, double segmentStart, double segmentEnd,
                  bool reversed, double rate);

} // namespace numbered
