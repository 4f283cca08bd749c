/*
 * Builds source clips whose pictures show their own frame number, plus optional beeps, then reads
 * the numbers and beeps back from outputs and checks them against the source's timeline. In each
 * picture the left half's grey carries the units digit and the right half's grey the tens digit.
 * An optional colour band fills the bottom quarter. Pictures are read either through ffmpeg as two
 * grey pixels per frame (picture_numbers) or from QImages (number_in). The verify functions use
 * QtTest macros, which leave the function at the first failed check.
 */
#include "numbered_media.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <webp/demux.h>

namespace numbered {
namespace {

QByteArray run(const QStringList& args) {
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error"} + args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// The beeps of a source whose sound covers [from, to) on its picture clock, inside [a, b).
// The tests cut no beep in two.
QVector<double> source_beeps(double from, double to, double a, double b) {
    QVector<double> times;
    // Beeps are centred at kBeepEvery / 2 plus whole multiples of kBeepEvery on the picture clock.
    // A beep counts only when it lies at or after `from` and strictly between a and b.
    for (double t = kBeepEvery / 2; t < to; t += kBeepEvery)
        if (t >= from && t > a && t < b)
            times << t;
    return times;
}

QString text(const QVector<double>& v) {
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'f', 3);
    return parts.join(' ');
}

// The output's pictures are the source's pictures at frames `first` .. `first + count -
// 1` of the job's rate, backwards: each the picture the source shows at that frame's time.
// Where the source's pictures do not lie on the rate's grid, one that it shows within a
// frame of it: a segment that starts in a gap between two pictures starts with the next.
} // namespace

QString make_source(const QString& folder, const SourceRecipe& s) {
    const QString path = folder + "/" + s.name;
    // Example: frame 37 gives the left half luma 16 + 20 × 7 = 156 and the right half 16 + 20 × 3
    // = 76.
    const QString digits = "16+20*if(lt(X\\,W/2)\\,mod(N\\,10)\\,floor(N/10))";
    // The band: blue to yellow across, red to green down, and a little brighter to the right.
    const QString band = "gte(Y\\,H*3/4)";
    QString video =
        s.colourBand ? QString("color=c=black:s=160x120:r=%1:d=%2,format=yuv420p,"
                               "geq=lum='if(%3\\,80+100*X/W\\,%4)':cb='if(%3\\,16+224*X/W\\,128)':"
                               "cr='if(%3\\,16+224*(Y-H*3/4)/(H/4)\\,128)'")
                           .arg(s.fps)
                           .arg(s.seconds)
                           .arg(band, digits)
                     : QString("color=c=black:s=160x120:r=%1:d=%2,format=yuv420p,"
                               "geq=lum='%3':cb=128:cr=128")
                           .arg(s.fps)
                           .arg(s.seconds)
                           .arg(digits);
    // The select expression drops pictures. -fps_mode vfr then lets the kept pictures keep their
    // own times instead of being fitted to a constant rate.
    if (!s.keep.isEmpty())
        video += QString(",select='%1'").arg(s.keep);
    QStringList args{"-f", "lavfi", "-i", video};
    // A negative soundTo means the sound runs to the end of the clip.
    const double soundTo = s.soundTo < 0 ? s.seconds : s.soundTo;
    if (soundTo > s.soundFrom) {
        // t runs from 0 on the sound's own clock; the picture clock is t + soundFrom.
        const QString beep = QString("0.8*sin(2*PI*1000*t)*lt(abs(mod(t+%1\\,%2)-%3)\\,0.01)")
                                 .arg(s.soundFrom)
                                 .arg(kBeepEvery)
                                 .arg(kBeepEvery / 2);
        args << "-itsoffset" << QString::number(s.soundFrom) << "-f"
             << "lavfi"
             << "-i"
             << QString("aevalsrc='%1':s=%2:d=%3")
                    .arg(beep)
                    .arg(kSampleRate)
                    .arg(soundTo - s.soundFrom);
        // The explicit maps take the picture from the first input and the sound from the second.
        args << "-map"
             << "0:v"
             << "-map"
             << "1:a";
    }
    if (!s.keep.isEmpty())
        args << "-fps_mode"
             << "vfr";
    args << s.codecs << path;
    fixtures::run_ffmpeg(args);
    return path;
}

QVector<int> picture_numbers(const QString& path, bool colourBand) {
    // With a band, only the top two thirds are read, so that the band's colours stay out of the
    // average.
    const QString aboveBand = colourBand ? "crop=iw:ih*2/3:0:0," : "";
    const QByteArray raw =
        run({"-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-vf",
             aboveBand + "scale=2:1:flags=area,format=gray", "-f", "rawvideo", "-"});
    QVector<int> numbers;
    for (qsizetype at = 0; at + 2 <= raw.size(); at += 2) {
        // grey = (luma - 16) * 255 / 219 and luma = 16 + 20 * digit
        const auto digit = [](char grey) {
            // Example: luma 156 becomes grey 163, and 163 × 219 / 255 / 20 = 7.0, so the digit is
            // 7.
            return int(std::lround(static_cast<unsigned char>(grey) * 219.0 / 255 / 20));
        };
        numbers << digit(raw[at]) + 10 * digit(raw[at + 1]);
    }
    return numbers;
}

QVector<QImage> animation_pictures(const QString& path, double fps) {
    QVector<QImage> pictures;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pictures;
    const QByteArray bytes = file.readAll();
    // Any file that does not start with "RIFF" is read as a GIF.
    if (!bytes.startsWith("RIFF")) {
        // A GIF: FFmpeg's decoder gives every frame whole.
        const fixtures::StreamFacts facts = fixtures::probe(path);
        const QByteArray raw = run(
            {"-i", path, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        // rgb24 takes three bytes per pixel. copy() detaches each QImage from `raw`, which is
        // freed on return.
        const qsizetype size = qsizetype(facts.width) * facts.height * 3;
        for (qsizetype at = 0; size > 0 && at + size <= raw.size(); at += size)
            pictures << QImage(reinterpret_cast<const uchar*>(raw.constData() + at), facts.width,
                               facts.height, facts.width * 3, QImage::Format_RGB888)
                            .copy();
        return pictures;
    }
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return pictures;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    int shownUntil = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* canvas = nullptr;
        int endMs = 0;
        if (!WebPAnimDecoderGetNext(decoder, &canvas, &endMs))
            break;
        // The conversion copies the canvas into an image of its own before the decoder moves on to
        // the next frame.
        const QImage picture = QImage(canvas, int(info.canvas_width), int(info.canvas_height),
                                      int(info.canvas_width) * 4, QImage::Format_RGBA8888)
                                   .convertToFormat(QImage::Format_RGB888);
        // endMs is when the frame stops being shown, so it is repeated once for each frame of
        // `fps` it lasts, at least once. Example: 120 ms at 25 fps gives 3 copies.
        const long times = std::max(1L, std::lround((endMs - shownUntil) * fps / 1000));
        for (long i = 0; i < times; ++i)
            pictures << picture;
        shownUntil = endMs;
    }
    WebPAnimDecoderDelete(decoder);
    return pictures;
}

int number_in(const QImage& picture) {
    // Each half's grey above the band (grey = (luma - 16) * 255 / 219, luma = 16 + 20 * digit),
    // clear of the band's colours that the pictures' halved chroma spreads upwards.
    const int rows = picture.height() * 2 / 3;
    const auto digit = [&](int from, int to) {
        double sum = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = from; x < to; ++x)
                sum += qGray(picture.pixel(x, y));
        return int(std::lround(sum / (rows * (to - from)) * 219.0 / 255 / 20));
    };
    const int half = picture.width() / 2;
    return digit(0, half) + 10 * digit(half, picture.width());
}

int colours_in(const QImage& picture) {
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

double band_difference(const QImage& picture, const QImage& original) {
    int64_t sum = 0, count = 0;
    // Compares the band rows from three quarters of the height plus two down to the bottom. The
    // result is the mean absolute difference per colour channel, from 0 to 255. `original` must be
    // at least as large as `picture`.
    for (int y = picture.height() * 3 / 4 + 2; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = original.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    return count > 0 ? double(sum) / double(count) : 0;
}

void verify_frames(const QVector<int>& shown, const Timeline& source, const QVector<int>& frames,
                   double rate) {
    QCOMPARE(shown.size(), frames.size());
    for (qsizetype k = 0; k < frames.size(); ++k) {
        // Output frame k must show what the source shows at frames[k] / rate seconds.
        const int wanted = source.shown_at(frames[k] / rate);
        QVERIFY2(
            shown[k] == wanted,
            qPrintable(QString("frame %1 shows %2, wanted %3").arg(k).arg(shown[k]).arg(wanted)));
    }
}

void verify_boomerang_sound(const QString& out, const SourceRecipe& s, double segmentStart,
                            double segmentEnd, int loops, double rate) {
    const Beeps heard = beeps(out);
    const double soundTo = s.soundTo < 0 ? s.seconds : s.soundTo;
    const double length = segmentEnd - segmentStart;
    // Example: a 2 s segment at rate 25 gives a loop of 3.92 s. The whole sound should then last
    // loops × 3.92 + 0.04 s, give or take a frame.
    const double loopTime = 2 * length - 2 / rate;
    QVERIFY2(std::abs(heard.seconds - (loops * loopTime + 1 / rate)) <= 1 / rate,
             qPrintable(QString("sound lasts %1 s").arg(heard.seconds)));
    QVector<double> expected;
    for (double t : source_beeps(s.soundFrom, soundTo, segmentStart, segmentEnd)) {
        const double at = t - segmentStart;
        for (int loop = 0; loop < loops; ++loop) {
            const double start = loop * loopTime;
            // Each beep is expected forward at start + at and backward at start + 2 × length −
            // 1/rate − at. The forward copy is left out after the first loop when at < 1/rate, and
            // the backward copy is left out when at ≥ length − 1/rate. Example: length 2, rate 25,
            // at 0.5 gives 0.5 and 3.46, then 4.42 and 7.38.
            if (loop == 0 || at >= 1 / rate)
                expected << start + at;
            if (at < length - 1 / rate)
                expected << start + 2 * length - 1 / rate - at;
        }
    }
    // The loops are built beep by beep, so the list is sorted to match the order of the heard
    // centres.
    std::sort(expected.begin(), expected.end());
    QVERIFY2(heard.centres.size() == expected.size(),
             qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(std::abs(heard.centres[i] - expected[i]) <= 1 / rate,
                 qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
}

int Timeline::shown_at(double t) const {
    // Times up to 0.0006 s past t still count. Before the first picture the first number is given,
    // and an empty timeline gives −1.
    int shown = numbers.value(0, -1);
    for (qsizetype i = 0; i < times.size() && times[i] <= t + 0.0006; ++i)
        shown = numbers[i];
    return shown;
}

bool Timeline::shown_within(int number, double a, double b) const {
    const qsizetype i = numbers.indexOf(number);
    // Only the first picture with that number is looked at: it counts when it starts no later than
    // b and the next picture starts after a.
    return i >= 0 && times[i] <= b && (i + 1 == times.size() || times[i + 1] > a);
}

Timeline timeline(const QString& path, double fps, bool colourBand) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=start_time:frame=best_effort_timestamp_time", "-of", "json", path});
    p.waitForFinished(120000);
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // A stream without start_time is given times of i / fps.
    const bool ownTimes = root["streams"].toArray()[0].toObject().contains("start_time");
    const QJsonArray frames = root["frames"].toArray();
    Timeline t;
    t.numbers = picture_numbers(path, colourBand);
    double first = 0;
    for (qsizetype i = 0; i < t.numbers.size(); ++i) {
        const QJsonValue time = frames[i].toObject()["best_effort_timestamp_time"];
        const double at = ownTimes ? time.toString().toDouble() : i / fps;
        if (i == 0)
            first = at;
        // Times are made relative to the first picture, so they start at 0.
        t.times << at - first;
    }
    return t;
}

Beeps beeps(const QString& path) {
    const QByteArray raw = run({"-i", path, "-map", "0:a", "-ac", "1", "-ar",
                                QString::number(kSampleRate), "-f", "f32le", "-"});
    const qsizetype samples = raw.size() / qsizetype(sizeof(float));
    Beeps b;
    b.seconds = double(samples) / kSampleRate;
    // Samples are taken in 1 ms blocks, and a block is loud when its peak exceeds 0.2. The centre
    // of a loud run is the midpoint of its first block and the first quiet block after it. A run
    // still loud at the end is not recorded.
    constexpr int kBlock = kSampleRate / 1000; // a millisecond
    qsizetype from = -1;
    for (qsizetype block = 0; block * kBlock < samples; ++block) {
        float peak = 0;
        for (qsizetype i = block * kBlock; i < std::min(samples, (block + 1) * kBlock); ++i) {
            float v;
            std::memcpy(&v, raw.constData() + i * qsizetype(sizeof v), sizeof v);
            peak = std::max(peak, std::abs(v));
        }
        const bool loud = peak > 0.2f;
        if (loud && from < 0)
            from = block;
        if (!loud && from >= 0) {
            b.centres << (from + block) / 2.0 / 1000;
            from = -1;
        }
    }
    return b;
}

void verify_pictures(const QVector<int>& shown, const Timeline& source, int first, int count,
                     double rate, bool onGrid) {
    QCOMPARE(shown.size(), count);
    for (int k = 0; k < count; ++k) {
        // Output picture k is grid frame first + count − 1 − k. Example: first 10, count 5, rate
        // 25 gives 14/25 = 0.56 s for k = 0.
        const double t = (first + count - 1 - k) / rate;
        const int wanted = source.shown_at(t);
        // Off the grid, any picture the source shows within one frame on either side of t is also
        // accepted.
        const bool near = !onGrid && source.shown_within(shown[k], t - 1 / rate, t + 1 / rate);
        QVERIFY2(
            shown[k] == wanted || near,
            qPrintable(QString("frame %1 shows %2, wanted %3").arg(k).arg(shown[k]).arg(wanted)));
    }
}

// Every beep of the segment's sound, and no other, where it belongs: with the reversed
// sound at the output time of the picture it was recorded with, with the original sound
// as far from the output's start as it was from the segment's start. Within one frame.
void verify_sound(const QString& out, const SourceRecipe& s, double segmentStart, double segmentEnd,
                  bool reversed, double rate) {
    const Beeps heard = beeps(out);
    const double soundTo = s.soundTo < 0 ? s.seconds : s.soundTo;
    const QVector<double> wanted = source_beeps(s.soundFrom, soundTo, segmentStart, segmentEnd);
    QVERIFY2(std::abs(heard.seconds - (segmentEnd - segmentStart)) <= 1 / rate,
             qPrintable(QString("sound lasts %1 s").arg(heard.seconds)));
    QVector<double> expected;
    for (double t : wanted)
        expected << (reversed ? segmentEnd - t : t - segmentStart);
    if (reversed)
        std::reverse(expected.begin(), expected.end());
    QVERIFY2(heard.centres.size() == expected.size(),
             qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(std::abs(heard.centres[i] - expected[i]) <= 1 / rate,
                 qPrintable("heard " + text(heard.centres) + ", wanted " + text(expected)));
}

} // namespace numbered
