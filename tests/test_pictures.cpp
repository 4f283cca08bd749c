// Reverse jobs of the sources phones, camcorders, cameras and discs give, run through the real
// window and checked on the output itself: turned pictures, interlaced frames, BT.709,
// full-range and HDR colours, 4:2:2 and 4:4:4 pictures, MPEG-4 Part 2 in AVI, into every
// output extension.
#include "fixtures.h"
#include "quadrant_clips.h"
#include "window_fixture.h"

#include "common/helpers.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinedit.h"
#include "source/loading_rules.h"

#include <QCheckBox>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

constexpr int kFrames = 25; // every source lasts one second at 25 pictures a second

// Runs a program to its end; its standard output, and its error output in `errors`.
QByteArray run(const QString& program, const QStringList& args, QByteArray* errors = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(600000))
        qFatal("%s did not run", qPrintable(program));
    if (errors)
        *errors = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// The first video stream as ffprobe describes it.
QJsonObject video_stream(const QString& path) {
    const QByteArray json = run(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_streams", "-of", "json", path});
    const QJsonArray streams = QJsonDocument::fromJson(json).object()["streams"].toArray();
    return streams.isEmpty() ? QJsonObject() : streams[0].toObject();
}

bool has_display_matrix(const QJsonObject& stream) {
    for (const auto& data : stream["side_data_list"].toArray())
        if (data.toObject()["side_data_type"].toString() == "Display Matrix")
            return true;
    return false;
}

// What FFmpeg reports while it decodes the whole file; empty when it decodes cleanly.
QString decode_errors(const QString& path) {
    QByteArray errors;
    run("ffmpeg", {"-hide_banner", "-v", "error", "-i", path, "-f", "null", "-"}, &errors);
    return QString::fromUtf8(errors);
}

// The mean colour of `area` in the first picture, decoded as the file tags it: FFmpeg's scaler
// takes the matrix and the range from the decoded picture.
QColor colour_at(const QString& path, QRect area) {
    const QByteArray rgb =
        run("ffmpeg", {"-hide_banner", "-v", "error", "-i", path, "-frames:v", "1", "-vf",
                       QString("crop=%1:%2:%3:%4,scale=1:1:flags=area,format=rgb24")
                           .arg(area.width())
                           .arg(area.height())
                           .arg(area.x())
                           .arg(area.y()),
                       "-f", "rawvideo", "-"});
    if (rgb.size() != 3)
        return {};
    return QColor(uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]));
}

bool close_colours(QColor a, QColor b, int tolerance) {
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString colour_text(QColor c) {
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The first picture of a video.
QImage first_picture(const QString& path) {
    const QJsonObject stream = video_stream(path);
    const int w = stream["width"].toInt(), h = stream["height"].toInt();
    const QByteArray rgb = run("ffmpeg", {"-hide_banner", "-v", "error", "-i", path, "-frames:v",
                                          "1", "-vf", "format=rgb24", "-f", "rawvideo", "-"});
    if (w <= 0 || rgb.size() != qsizetype(w) * h * 3)
        return {};
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), w, h, w * 3,
                  QImage::Format_RGB888)
        .copy();
}

// FFmpeg's idet: how many frames look interlaced, top or bottom field first, or progressive.
struct Fields {
    int tff = 0, bff = 0, progressive = 0;
};

Fields fields_of(const QString& path) {
    QByteArray log;
    run("ffmpeg", {"-hide_banner", "-i", path, "-vf", "idet", "-f", "null", "-"}, &log);
    const QRegularExpression line(
        "Single frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)");
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(log));
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// The sound of every source: one second rising from silence, as a lavfi input.
const QStringList kRisingSound{"-f", "lavfi", "-i",
                               "aevalsrc='t*sin(2*PI*440*t)|t*sin(2*PI*440*t)':s=48000:d=1"};

// The frames of the sources: brightness rising from 60 by 6 a frame. BT.709 colour bars keep a
// green bar (13, 222, 3 in RGB) over the rising grey.
const QColor kGreen(13, 222, 3);
const QRect kGreenArea(120, 30, 80, 40); // in the 320 x 180 bars
const QRect kCornerArea(40, 40, 40, 40); // in the steady corner of the 320 x 240 sources
const QString kBars = "color=s=320x180:r=25:d=1,format=gbrp,"
                      "geq=r='if(lt(Y,H/2),13,60+N*6)':g='if(lt(Y,H/2),222,60+N*6)':"
                      "b='if(lt(Y,H/2),3,60+N*6)'";

QStringList bt709_tags(const char* range) {
    return {"-colorspace", "bt709", "-color_primaries", "bt709",
            "-color_trc",  "bt709", "-color_range",     range};
}

struct Sources {
    QString folder;
    QString phone;     // 180 x 320 as displayed, stored 320 x 180 with a quarter turn
    QString dvd;       // MPEG-2, top field first
    QString dvdBottom; // MPEG-2, bottom field first
    QString camcorder; // H.264, top field first, in MPEG-TS
    QString bt709;     // H.264 colour bars
    QString fullRange; // the same bars in the full range
    QString hlg, pq;   // the same bars in HDR, 10-bit BT.2020
    QString camera422; // H.264 High 4:2:2
    QString mjpeg;     // camera MJPEG, 4:2:2 full range
    QString screen444; // H.264 High 4:4:4 Predictive
    QString xvid;      // MPEG-4 Part 2 in AVI, XVID tag
    QString oddMpeg4;  // MPEG-4 Part 2 in AVI, 321 x 241
};

QString made(const QString& path, const QString& video, const QStringList& codec) {
    fixtures::run_ffmpeg(QStringList{"-f", "lavfi", "-i", video} + kRisingSound + codec +
                         QStringList{"-shortest", path});
    return path;
}

// Interlaced frames from 50 progressive pictures a second: stripes moving across a rising grey,
// every frame woven from two of them.
QString interlaced(const QString& path, const char* first, const QStringList& codec) {
    const QString video = QString("color=s=320x240:r=50:d=1,format=yuv420p,"
                                  "geq=lum='60+N*3+40*gt(mod(X+N*8,40),20)':cb=128:cr=128,"
                                  "tinterlace=mode=interleave_%1,setfield=%2")
                              .arg(QString(first), QString(first) == "top" ? "tff" : "bff");
    return made(path, video, codec);
}

const Sources& sources() {
    static const Sources s = [] {
        Sources m;
        m.folder = fixtures::temp_folder("picture sources");
        const QString& f = m.folder;
        // A phone held upright stores landscape pictures and a turn of 270 (a quarter turn
        // clockwise); a dark mark sits in the displayed top left corner.
        const QString stored = made(f + "/phone stored.mp4",
                                    "color=s=180x320:r=25:d=1,format=yuv420p,"
                                    "geq=lum='if(lt(X,W/3)*lt(Y,H/4),16,60+N*6)':cb=128:cr=128,"
                                    "transpose=cclock",
                                    {"-c:v", "libx264", "-c:a", "aac"});
        m.phone = f + "/phone.mp4";
        fixtures::run_ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v", "rotate=270", m.phone});

        m.dvd = interlaced(f + "/dvd.vob", "top",
                           {"-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1", "-q:v", "2",
                            "-c:a", "mp2"});
        m.dvdBottom = interlaced(f + "/dvd bottom.mpg", "bottom",
                                 {"-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "0",
                                  "-q:v", "2", "-c:a", "mp2"});
        m.camcorder = interlaced(f + "/camcorder.mts", "top",
                                 {"-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1",
                                  "-pix_fmt", "yuv420p", "-c:a", "ac3"});

        m.bt709 = made(
            f + "/bars.mp4", kBars + ",scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
            QStringList{"-c:v", "libx264", "-qp", "4", "-c:a", "aac"} + bt709_tags("tv"));
        m.fullRange =
            made(f + "/bars full range.mp4",
                 kBars + ",scale=out_color_matrix=bt709:out_range=pc,format=yuvj420p",
                 QStringList{"-c:v", "libx264", "-qp", "4", "-c:a", "aac"} + bt709_tags("pc"));
        const auto hdr = [&](const QString& name, const char* transfer) {
            return made(f + "/" + name,
                        kBars + QString(",zscale=tin=iec61966-2-1:min=gbr:pin=bt709:rin=pc:"
                                        "t=%1:m=bt2020nc:p=bt2020:r=tv,format=yuv420p10le")
                                    .arg(transfer),
                        {"-c:v", "libx264", "-qp", "4", "-colorspace", "bt2020nc",
                         "-color_primaries", "bt2020", "-color_trc", transfer, "-color_range", "tv",
                         "-c:a", "aac"});
        };
        m.hlg = hdr("bars hlg.mp4", "arib-std-b67");
        m.pq = hdr("bars pq.mkv", "smpte2084");

        // Colours changing across the picture, a rising grey beside a steady corner.
        const QString grey = "color=s=320x240:r=25:d=1,format=yuv444p,"
                             "geq=lum='if(lt(X,W/2)*lt(Y,H/2),120,60+N*6)':cb='128+X/4':"
                             "cr='200-Y/4'";
        m.camera422 = made(f + "/camera 422.mov", grey,
                           {"-c:v", "libx264", "-pix_fmt", "yuv422p", "-c:a", "pcm_s16le"});
        m.mjpeg = made(f + "/camera mjpeg.avi", grey,
                       {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p", "-q:v", "2", "-c:a", "pcm_s16le"});
        m.screen444 = made(f + "/screen 444.mkv", grey,
                           {"-c:v", "libx264", "-pix_fmt", "yuv444p", "-c:a", "aac"});
        m.xvid = made(f + "/xvid.avi", grey,
                      {"-c:v", "mpeg4", "-vtag", "XVID", "-pix_fmt", "yuv420p", "-q:v", "2", "-c:a",
                       "pcm_s16le"});
        m.oddMpeg4 =
            made(f + "/odd mpeg4.avi",
                 "color=s=321x241:r=25:d=1,format=yuv444p,geq=lum='60+N*6':cb=128:cr=128",
                 {"-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "2", "-c:a", "pcm_s16le"});
        return m;
    }();
    return s;
}

// Reverses the loaded source to `output` with the window's settings; the messages shown, which are
// just "Process is finished!" when all went well.
QStringList reverse(Windows& w, const QString& output) {
    QFile::remove(output);
    w.dialogs.saveAnswers.push_back(output);
    w.main->BitBtn1Click(); // returns when the job has ended
    // The end message comes from a timer.
    (void)QTest::qWaitFor([&] { return !w.dialogs.messages.isEmpty(); }, 10000);
    return w.dialogs.texts();
}

const QStringList kFinished{"Process is finished!"};

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
    QString out;

    QString output(const QString& name) { return out + "/" + name; }

  private slots:
    void initTestCase() {
        use_test_folders();
        out = fixtures::temp_folder("picture outputs");
        sources();
    }

    // What the user sees of a turned phone clip is the picture as displayed, and a rectangle
    // drawn on the crop dialog is exactly what the output keeps.
    void turnedClipIsCroppedAsShown() {
        const QString folder = fixtures::temp_folder("turned quadrants");
        const quadrants::TurnedClip& turned = quadrants::kTurned[1]; // 180 x 320, turned 270
        const QString clip = quadrants::make_turned_clip(folder, turned);
        Windows w;
        Tmain& m = *w.main;
        m.show();
        m.load_videofile(clip);
        QCOMPARE(QSize(m.EdCustomWidth2->Value(), m.EdCustomHeight2->Value()), turned.shown);
        m.radio_crop->click();

        // Drags from pixel (30, 100) to pixel (149, 219): around the middle of the picture.
        QImage shown;
        const ModalWatch watch([&](QWidget*) {
            TImageEnView* view = w.setcrop->ImageEnView1;
            shown = view->Image();
            const QPoint a = view->WidgetPointOf({30, 100}), b = view->WidgetPointOf({149, 219});
            QTest::mousePress(view, Qt::LeftButton, {}, a);
            QTest::mouseMove(view, b);
            QTest::mouseRelease(view, Qt::LeftButton, {}, b);
            w.setcrop->close();
        });
        m.bt_setcrop->click();
        QCOMPARE(shown.size(), turned.shown);
        QCOMPARE(quadrants::mismatch(shown), QString());
        const TImageEnView* view = w.setcrop->ImageEnView1;
        QCOMPARE(QRect(QPoint(view->SelectionLeft(), view->SelectionTop()),
                       QPoint(view->SelectionRight(), view->SelectionBottom())),
                 QRect(QPoint(30, 100), QPoint(149, 219)));

        const QString cropped = output("turned cropped.mp4");
        QCOMPARE(reverse(w, cropped), kFinished);
        // 119 x 119 from (30, 100), made even for H.264: the four quadrants meet in its middle.
        const QImage picture = first_picture(cropped);
        QCOMPARE(picture.size(), QSize(120, 120));
        QCOMPARE(quadrants::mismatch(picture), QString());
        QVERIFY(!has_display_matrix(video_stream(cropped)));
    }

    // Original and custom sizes of a turned clip: the output is the displayed picture, turned
    // once, and a proportional custom size keeps the displayed proportions.
    void turnedClipKeepsItsPicture_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QSize>("size");
        QTest::newRow("original") << "original" << QSize(180, 320);
        QTest::newRow("custom width 90 in proportion") << "custom" << QSize(90, 160);
    }

    void turnedClipKeepsItsPicture() {
        QFETCH(QString, setting);
        QFETCH(QSize, size);
        Windows w;
        Tmain& m = *w.main;
        m.load_videofile(sources().phone);
        QCOMPARE(QSize(m.EdCustomWidth2->Value(), m.EdCustomHeight2->Value()), QSize(180, 320));
        if (setting == "custom") {
            m.radio_custom2->click();
            m.EdCustomWidth2->SetText("90");
            QCOMPARE(m.EdCustomHeight2->Text(), QString::number(size.height()));
        }
        const QString file = output("turned " + setting + ".mp4");
        QCOMPARE(reverse(w, file), kFinished);
        const QJsonObject stream = video_stream(file);
        QCOMPARE(QSize(stream["width"].toInt(), stream["height"].toInt()), size);
        QVERIFY(!has_display_matrix(stream));
        // The dark mark stays in the top left corner.
        const QImage picture = first_picture(file);
        const int mark = qGray(picture.pixel(size.width() / 8, size.height() / 10));
        const int rest = qGray(picture.pixel(size.width() * 3 / 4, size.height() * 3 / 4));
        QVERIFY2(mark < 30 && rest > 100, qPrintable(QString("%1 %2").arg(mark).arg(rest)));
    }

    // Interlaced sources come out progressive: deinterlaced, one picture per frame, in
    // reversed order.
    void interlacedSourcesPlayCleanly_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("topFirst");
        QTest::newRow("DVD .vob, top field first") << sources().dvd << true;
        QTest::newRow("MPEG-2 .mpg, bottom field first") << sources().dvdBottom << false;
        QTest::newRow("camcorder H.264 .mts, top field first") << sources().camcorder << true;
    }

    void interlacedSourcesPlayCleanly() {
        QFETCH(QString, source);
        QFETCH(bool, topFirst);
        const Fields before = fields_of(source);
        QVERIFY((topFirst ? before.tff : before.bff) > kFrames * 3 / 4);
        Windows w;
        w.main->load_videofile(source);
        const QString file = output(QFileInfo(source).completeBaseName() + " reversed.mp4");
        QCOMPARE(reverse(w, file), kFinished);
        const Fields after = fields_of(file);
        QVERIFY2(after.progressive >= kFrames * 4 / 5 && after.tff + after.bff <= kFrames / 5,
                 qPrintable(QString("TFF %1, BFF %2, progressive %3")
                                .arg(after.tff)
                                .arg(after.bff)
                                .arg(after.progressive)));
        QCOMPARE(fixtures::probe(file).frames, kFrames);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(file)));
    }

    // The output carries the source's colour description, and decoded as tagged its colours
    // are the source's. HDR comes out as SDR BT.709, not as washed-out SDR.
    void coloursAsTheSourceShows_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("colours"); // the output's matrix, primaries and transfer
        QTest::addColumn<int>("tolerance");
        const QString bt709 = "bt709 bt709 bt709";
        for (const char* extension : {"mp4", "mkv", "ts", "avi", "webm", "mpg"})
            QTest::addRow("BT.709 into .%s", extension)
                << sources().bt709 << extension
                << (QString(extension) == "webm" || QString(extension) == "mpg"
                        ? QString("bt470bg bt709 bt709") // VP8 and MPEG-1 know only BT.601
                        : bt709)
                << 8;
        QTest::newRow("full range into .mp4") << sources().fullRange << "mp4" << bt709 << 8;
        QTest::newRow("HLG into .mp4") << sources().hlg << "mp4" << bt709 << 30;
        QTest::newRow("PQ into .mkv") << sources().pq << "mkv" << bt709 << 30;
    }

    void coloursAsTheSourceShows() {
        QFETCH(QString, source);
        QFETCH(QString, extension);
        QFETCH(QString, colours);
        QFETCH(int, tolerance);
        Windows w;
        w.main->load_videofile(source);
        const QString file = output(QFileInfo(source).completeBaseName() + " colours." + extension);
        QCOMPARE(reverse(w, file), kFinished);
        const QJsonObject stream = video_stream(file);
        // MPEG-1 and the others without a colour description are read as BT.601.
        const QString told = QStringList{stream["color_space"].toString("unknown"),
                                         stream["color_primaries"].toString("unknown"),
                                         stream["color_transfer"].toString("unknown")}
                                 .join(' ');
        if (extension != "mpg")
            QCOMPARE(told, colours);
        QCOMPARE(stream["pix_fmt"].toString(), QString("yuv420p"));
        QVERIFY(stream["color_range"].toString() != "pc");
        const QColor got = colour_at(file, kGreenArea);
        QVERIFY2(close_colours(got, kGreen, tolerance),
                 qPrintable(colour_text(got) + " for " + colour_text(kGreen)));
    }

    // 8-bit 4:2:0 outputs from 4:2:2 and 4:4:4 sources, in the colours of the source.
    void chromaSourcesGivePlayableOutputs_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("extension");
        QTest::newRow("H.264 4:2:2 into .mp4") << sources().camera422 << "mp4";
        QTest::newRow("H.264 4:2:2 into .vob") << sources().camera422 << "vob";
        QTest::newRow("MJPEG 4:2:2 into .mov") << sources().mjpeg << "mov";
        QTest::newRow("MJPEG 4:2:2 into .mkv") << sources().mjpeg << "mkv";
        QTest::newRow("H.264 4:4:4 into .mts") << sources().screen444 << "mts";
        QTest::newRow("H.264 4:4:4 into .ts") << sources().screen444 << "ts";
    }

    void chromaSourcesGivePlayableOutputs() {
        QFETCH(QString, source);
        QFETCH(QString, extension);
        Windows w;
        w.main->load_videofile(source);
        const QString file = output(QFileInfo(source).completeBaseName() + " chroma." + extension);
        QCOMPARE(reverse(w, file), kFinished);
        const QJsonObject stream = video_stream(file);
        QCOMPARE(stream["pix_fmt"].toString(), QString("yuv420p"));
        const QString profile = stream["profile"].toString();
        QVERIFY2(!profile.contains("4:2:2") && !profile.contains("4:4:4"), qPrintable(profile));
        QCOMPARE(decode_errors(file), QString());
        QVERIFY(fixtures::falling(fixtures::frame_lumas(file)));
        // The colourful corner, the same in every frame.
        const QColor was = colour_at(source, kCornerArea), got = colour_at(file, kCornerArea);
        QVERIFY2(close_colours(got, was, 8),
                 qPrintable(colour_text(got) + " for " + colour_text(was)));
    }

    // FLV takes H.264 for an MPEG-4 Part 2 source, in even sizes.
    void mpeg4SourcesIntoFlv_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("size");
        QTest::newRow("XviD AVI") << sources().xvid << QSize(320, 240);
        QTest::newRow("MPEG-4 AVI of 321 x 241") << sources().oddMpeg4 << QSize(322, 242);
    }

    void mpeg4SourcesIntoFlv() {
        QFETCH(QString, source);
        QFETCH(QSize, size);
        Windows w;
        w.main->load_videofile(source);
        const QString file = output(QFileInfo(source).completeBaseName() + ".flv");
        QCOMPARE(reverse(w, file), kFinished);
        const fixtures::StreamFacts facts = fixtures::probe(file);
        QCOMPARE(facts.videoCodec, QString("h264"));
        QCOMPARE(QSize(facts.width, facts.height), size);
        QCOMPARE(decode_errors(file), QString());
        QCOMPARE(facts.frames, fixtures::probe(source).frames);
        QVERIFY(fixtures::falling(fixtures::frame_lumas(file)));
    }

    // Every output extension from a turned, an interlaced and a BT.709 source: a file FFmpeg
    // decodes cleanly, its frames and its sound reversed, at the source's rate and length,
    // with the picture of the source.
    void everyExtensionFromEverySource_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extension");
        const QStringList extensions =
            QString(OUTPUT_EXTENSIONS).remove("*.").toLower().split(';', Qt::SkipEmptyParts);
        for (const char* kind : {"turned", "interlaced", "bt709"})
            for (const QString& extension : extensions)
                QTest::addRow("%s .%s", kind, qPrintable(extension)) << kind << extension;
    }

    void everyExtensionFromEverySource() {
        QFETCH(QString, kind);
        QFETCH(QString, extension);
        const QString source = kind == "turned"       ? sources().phone
                               : kind == "interlaced" ? sources().dvd
                                                      : sources().bt709;
        Windows w;
        w.main->load_videofile(source);
        w.main->radio_backwardaudio->setChecked(true);
        const QString file = output(kind + " every." + extension);
        QCOMPARE(reverse(w, file), kFinished);
        QCOMPARE(decode_errors(file), QString());

        const fixtures::StreamFacts facts = fixtures::probe(file);
        QCOMPARE(facts.frames, kFrames);
        // FFmpeg reads no duration from an SWF file; its frames tell its length.
        if (extension != "swf")
            QVERIFY2(std::abs(facts.duration - 1.0) < 0.15,
                     qPrintable(QString::number(facts.duration)));
        QVERIFY(fixtures::falling(fixtures::frame_lumas(file)));
        if (!facts.audioCodec.isEmpty())
            QVERIFY(fixtures::falling_loudness(fixtures::channel_loudness(file, 0, 4)));

        if (kind == "turned") {
            const QJsonObject stream = video_stream(file);
            QVERIFY(!has_display_matrix(stream));
            const QImage picture = first_picture(file);
            QCOMPARE(picture.size(), QSize(180, 320));
            QVERIFY(qGray(picture.pixel(20, 30)) < 30);
            QVERIFY(qGray(picture.pixel(140, 250)) > 100);
        } else if (kind == "interlaced") {
            const Fields after = fields_of(file);
            QVERIFY2(after.progressive >= kFrames * 4 / 5,
                     qPrintable(QString::number(after.progressive)));
        } else {
            const QColor got = colour_at(file, kGreenArea);
            QVERIFY2(close_colours(got, kGreen, 10),
                     qPrintable(colour_text(got) + " for " + colour_text(kGreen)));
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
