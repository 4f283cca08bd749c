/*
 * Data-driven QtTest checks for the rules that turn a source's facts and typed values into FFmpeg
 * option text: codec and rate options, frame sizes, colour tags and conversion filters, tempo and
 * motion filter chains, the image input rate and a proportional frame dimension. Each `_data` slot
 * fills a table whose rows the matching slot receives one at a time through QFETCH. It then
 * compares a single rule call against the row's expected text or value. The decoder-style
 * descriptions below and the `facts` helper supply the SourceFacts most rows share.
 */
#include "settings/framesize_rules.h"
#include "settings/output_rules.h"

#include <QTest>
#include <stdexcept>

// These declarations let QTest::addColumn and QFETCH carry the two fact structs through QVariant;
// without them the columns that hold SourceFacts and PictureFacts do not compile.
Q_DECLARE_METATYPE(SourceFacts)
Q_DECLARE_METATYPE(PictureFacts)

class TestRulesOutput : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs each `name_data` slot first and then calls `name` once per row it added; the
    // throwing check has no table.
    void numberText_data();
    void numberText();
    void ffcodec_data();
    void ffcodec();
    void ffframesize_data();
    void ffframesize();
    void ffframesizeRefusesNonNumbers();
    void colours_data();
    void colours();
    void tempoPiece_data();
    void tempoPiece();
    void motionPiece_data();
    void motionPiece();
    void imageInput_data();
    void imageInput();
    void proportionalValue_data();
    void proportionalValue();
};

namespace {

// Descriptions in the decoder's wording.
const QString MPEG4_AVI =
    "File Name: /videos/clip.avi\nFormat Name: avi\nFormat Long Name: AVI (Audio Video "
    "Interleaved)\nDuration: 00:00:10.00, start: 0.000000, bitrate: 1600 kb/s\n  Stream #0:0: "
    "Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 640x480, 25 fps\n  Stream "
    "#0:1: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, 1411 kb/s\n";
// Same mpeg4 codec as MPEG4_AVI but with the XVID tag; the rows expect libxvid for AVI from it, so
// the rules read the tag as well as the codec name.
const QString XVID_AVI =
    "File Name: /videos/clip.avi\nFormat Name: avi\n  Stream #0:0: Video: mpeg4 (Advanced "
    "Simple Profile) (XVID / 0x44495658), yuv420p, 640x480, 25 fps\n";
const QString H264_MKV =
    "File Name: /videos/clip.mkv\nFormat Name: matroska,webm\n  Stream #0:0: Video: h264 "
    "(High), yuv420p(progressive), 1920x1080, 25 fps\n  Stream #0:1: Audio: aac (LC), 48000 "
    "Hz, stereo, fltp\n";
const QString H264_MP3 =
    "File Name: /videos/clip.mov\nFormat Name: mov,mp4,m4a,3gp,3g2,mj2\n  Stream #0:0: Video: "
    "h264 (High) (avc1 / 0x31637661), yuv420p, 1280x720, 25 fps\n  Stream #0:1: Audio: mp3 "
    "(.mp3 / 0x33706D2E), 44100 Hz, stereo, fltp\n";
const QString MPEG2_MPG = "File Name: /videos/clip.mpg\nFormat Name: mpeg\n  Stream #0:0[0x1e0]: "
                          "Video: mpeg2video (Main), yuv420p(tv), 720x576, 25 fps\n";
const QString WMV_ASF = "File Name: /videos/clip.wmv\nFormat Name: asf\n  Stream #0:0: Video: "
                        "wmv2 (WMV2 / 0x32564D57), yuv420p, 640x480\n  Stream #0:1: Audio: "
                        "wmav2 (a[1][0][0] / 0x0161), 44100 Hz, 5.1, fltp\n";
// The stream is plain mpeg4, but the file name holds "264". The rows below expect this source to
// be handled like H.264, in both its codec and its even frame size, so the rules match that text
// anywhere in the description.
const QString HOLIDAY =
    "File Name: /videos/holiday264.avi\nFormat Name: avi\n  Stream #0:0: Video: mpeg4 (Simple "
    "Profile) (FMP4 / 0x34504D46), yuv420p, 640x480, 25 fps\n";

// Fills only the description, frame rate fraction and channel count. Every other SourceFacts field
// keeps its default, and the 3gp rows depend on that: amrEncoder must be on unless a row turns it
// off.
SourceFacts facts(const QString& info, int num, int den, int channels) {
    SourceFacts f;
    f.infoText = info;
    f.rateNum = num;
    f.rateDen = den;
    f.channels = channels;
    return f;
}

} // namespace

// The values are built by arithmetic so that they carry binary rounding noise. The expected text
// is the shortest decimal, with no trailing zeros and never an exponent.
void TestRulesOutput::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("29.97") << 2997 / 100.0 << "29.97";
    QTest::newRow("whole") << 25.0 << "25";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("0.33") << 33 / 100.0 << "0.33";
    // 201 / 2.0 / 100 cannot be held exactly, yet it must print as 1.005, not as 1.0 or 1.01: no
    // fixed two-place rounding.
    QTest::newRow("1.005") << 201 / 2.0 / 100 << "1.005";
    // 0.1 + 0.2 is 0.30000000000000004 in binary and must still come out as "0.3".
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
    QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
}

void TestRulesOutput::numberText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(number_text(value), expected);
}

// Each row gives an output path, the source facts and the exact option text expected, which starts
// with a blank or is empty when no option applies.
void TestRulesOutput::ffcodec_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<SourceFacts>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("avi from H.264") << "/o/rev.avi" << facts(H264_MKV, 25, 1, 2) << " -c:v libx264";
    QTest::newRow("avi from XVID") << "/o/rev.avi" << facts(XVID_AVI, 25, 1, 2) << " -c:v libxvid";
    QTest::newRow("avi from MPEG-4 with 6 channels")
        << "/o/rev.avi" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v mpeg4 -ac 2";
    // FLV output always adds -ar 44100 ahead of its video codec.
    QTest::newRow("flv from H.264")
        << "/o/rev.flv" << facts(H264_MKV, 25, 1, 2) << " -ar 44100 -c:v libx264";
    // FLV takes no MPEG-4 Part 2 video.
    QTest::newRow("flv from MPEG-4")
        << "/o/rev.flv" << facts(MPEG4_AVI, 25, 1, 2) << " -ar 44100 -c:v libx264";
    // The same 2997003/100000 rate that adds -r 29.97 to AVI further down adds no -r here.
    QTest::newRow("flv from XviD")
        << "/o/rev.flv" << facts(XVID_AVI, 2997003, 100000, 2) << " -ar 44100 -c:v libx264";
    QTest::newRow("flv from MPEG-2")
        << "/o/rev.flv" << facts(MPEG2_MPG, 25, 1, 2) << " -ar 44100 -c:v flv1";
    QTest::newRow("mp4 from H.264 with MP3")
        << "/o/rev.mp4" << facts(H264_MP3, 25, 1, 2) << " -c:v libx264 -c:a libmp3lame";
    QTest::newRow("mp4 with 6 channels, no -ac")
        << "/o/rev.mp4" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v mpeg4";
    QTest::newRow("m4v") << "/o/rev.m4v" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v mpeg4 -ac 2";
    QTest::newRow("mkv with 6 channels")
        << "/o/rev.mkv" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v libx264 -ac 2";
    // 3GP forces 8000 Hz mono sound; with the default amrEncoder no audio codec is named.
    QTest::newRow("3gp") << "/o/rev.3gp" << facts(MPEG4_AVI, 30, 1, 2)
                         << " -c:v mpeg4 -ar 8000 -ac 1";
    // Without the AMR encoder the expected options end with -c:a aac instead.
    SourceFacts withoutAmr = facts(MPEG4_AVI, 30, 1, 2);
    withoutAmr.amrEncoder = false;
    QTest::newRow("3gp where FFmpeg cannot write AMR-NB")
        << "/o/rev.3gp" << withoutAmr << " -c:v mpeg4 -ar 8000 -ac 1 -c:a aac";
    QTest::newRow("rm") << "/o/rev.rm" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v rv20";
    QTest::newRow("wmv from WMV with 6 channels")
        << "/o/rev.wmv" << facts(WMV_ASF, 25, 1, 6) << " -c:v wmv2 -c:a wmav2 -ac 2";
    QTest::newRow("wmv from MPEG-4")
        << "/o/rev.wmv" << facts(MPEG4_AVI, 25, 1, 2) << " -c:v mpeg4 -c:a wmav2";
    QTest::newRow("webm") << "/o/rev.webm" << facts(H264_MKV, 25, 1, 2)
                          << " -f webm -c:v libvpx -c:a libvorbis";
    QTest::newRow("mts") << "/o/rev.mts" << facts(MPEG4_AVI, 25, 1, 6) << " -c:v libx264";
    // The rate an MPEG-1 .mpg carries comes from the codec limits, not from the codec rule.
    QTest::newRow("mpg at 15 with 6 channels")
        << "/o/rev.mpg" << facts(MPEG2_MPG, 15, 1, 6) << " -ac 2";
    // Both an MPEG-1 target at 20 and one at 19.98 expect no options, so no -r is added for these
    // rates.
    QTest::newRow("mpeg at 20") << "/o/rev.mpeg" << facts(MPEG2_MPG, 20, 1, 2) << "";
    QTest::newRow("mpg at 19.98") << "/o/rev.mpg" << facts(MPEG2_MPG, 1998, 100, 2) << "";
    QTest::newRow("vob with 6 channels") << "/o/rev.vob" << facts(MPEG2_MPG, 25, 1, 6) << " -ac 2";
    QTest::newRow("asf with 6 channels") << "/o/rev.asf" << facts(WMV_ASF, 25, 1, 6) << " -ac 2";
    QTest::newRow("swf") << "/o/rev.swf" << facts(H264_MKV, 25, 1, 2) << " -ar 44100";
    QTest::newRow("mov") << "/o/rev.mov" << facts(H264_MKV, 25, 1, 6) << "";
    QTest::newRow("ts") << "/o/rev.ts" << facts(MPEG4_AVI, 25, 1, 6) << "";
    // Only whole extensions match here: ".mp" is not taken for ".mpg".
    QTest::newRow("mp matches no rule") << "/o/rev.mp" << facts(H264_MKV, 25, 1, 6) << "";
    // The extension is compared without regard to case.
    QTest::newRow("upper-case AVI")
        << "/o/Reversed.AVI" << facts(XVID_AVI, 25, 1, 2) << " -c:v libxvid";
    // A trailing blank after the extension is ignored.
    QTest::newRow("extension trimmed")
        << "/o/rev.avi " << facts(MPEG4_AVI, 25, 1, 2) << " -c:v mpeg4";
    // These rows pin the -r rule. It appears only where the numerator exceeds 65535 and the rate
    // itself stays within it: 2997003/100000 is 29.97003 and is written 29.97, and 65536/2 gives
    // 32768. 65535/1 and 30000/1001 fit as they are, and 70000/1 is too large, so none of those
    // adds -r.
    QTest::newRow("rate 2997003/100000")
        << "/o/rev.avi" << facts(MPEG4_AVI, 2997003, 100000, 2) << " -c:v mpeg4 -r 29.97";
    // 2500000/100000 is exactly 25 and is written without decimals, as number_text does.
    QTest::newRow("rate 2500000/100000")
        << "/o/rev.avi" << facts(MPEG4_AVI, 2500000, 100000, 2) << " -c:v mpeg4 -r 25";
    QTest::newRow("rate 30000/1001")
        << "/o/rev.avi" << facts(MPEG4_AVI, 30000, 1001, 2) << " -c:v mpeg4";
    QTest::newRow("numerator 65535")
        << "/o/rev.avi" << facts(MPEG4_AVI, 65535, 1, 2) << " -c:v mpeg4";
    QTest::newRow("numerator 65536")
        << "/o/rev.avi" << facts(MPEG4_AVI, 65536, 2, 2) << " -c:v mpeg4 -r 32768";
    QTest::newRow("rate above 65535")
        << "/o/rev.avi" << facts(MPEG4_AVI, 70000, 1, 2) << " -c:v mpeg4";
    // In WMV the -r option sits between the video codec and the audio codec.
    QTest::newRow("fallback in wmv with a large rate")
        << "/o/rev.wmv" << facts(MPEG4_AVI, 2997003, 100000, 2)
        << " -c:v mpeg4 -r 29.97 -c:a wmav2";
    // An empty SourceFacts, as when nothing is loaded, still gives AVI its mpeg4 fallback.
    QTest::newRow("nothing loaded: avi") << "/o/rev.avi" << SourceFacts{} << " -c:v mpeg4";
    QTest::newRow("nothing loaded: mpg") << "/o/rev.mpg" << SourceFacts{} << "";
    // A zero denominator must not be divided by; the row expects no options at all.
    QTest::newRow("rate with denominator 0: mpg")
        << "/o/rev.mpg" << facts(MPEG2_MPG, 25, 0, 2) << "";
    // addRow formats the row name printf-style, so one loop adds the same expectation for three
    // containers.
    for (const char* ext : {".avi", ".mp4", ".m4v"})
        QTest::addRow("holiday264 to %s", ext)
            << QString("/o/rev") + ext << facts(HOLIDAY, 25, 1, 2) << " -c:v libx264";
    QTest::newRow("holiday264 to .flv")
        << "/o/rev.flv" << facts(HOLIDAY, 25, 1, 2) << " -ar 44100 -c:v libx264";
    // 3GP from the "264"-named source swaps mpeg4 for libx264 but keeps the forced sound settings.
    QTest::newRow("holiday264 to .3gp")
        << "/o/rev.3gp" << facts(HOLIDAY, 25, 1, 2) << " -c:v libx264 -ar 8000 -ac 1";
}

void TestRulesOutput::ffcodec() {
    QFETCH(QString, output);
    QFETCH(SourceFacts, source);
    QFETCH(QString, expected);
    QCOMPARE(ffcodec_rule(output, source), expected);
}

// Width and height go in as text and come back as "width:height"; each row names the container,
// the source description and the typed size.
void TestRulesOutput::ffframesize_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("expected");
    // RealMedia rounds both sides up to a multiple of 4: 642 gives 644 and 481 gives 484, while
    // 638x358 becomes 640x360.
    QTest::newRow("rm to multiples of 4") << "/o/rev.rm" << H264_MKV << "642"
                                          << "481"
                                          << "644:484";
    QTest::newRow("rm kept") << "/o/rev.rm" << MPEG4_AVI << "640"
                             << "480"
                             << "640:480";
    QTest::newRow("rm 638x358") << "/o/rev.rm" << MPEG4_AVI << "638"
                                << "358"
                                << "640:360";
    // WMV rounds the width up to even; the height stays odd only when the source itself is WMV.
    QTest::newRow("wmv from WMV keeps an odd height") << "/o/rev.wmv" << WMV_ASF << "641"
                                                      << "481"
                                                      << "642:481";
    QTest::newRow("wmv otherwise") << "/o/rev.wmv" << MPEG4_AVI << "641"
                                   << "481"
                                   << "642:482";
    QTest::newRow("avi from H.264") << "/o/rev.avi" << H264_MKV << "641"
                                    << "481"
                                    << "642:482";
    QTest::newRow("avi without 264") << "/o/rev.avi" << MPEG4_AVI << "641"
                                     << "481"
                                     << "641:481";
    QTest::newRow("holiday264 to avi") << "/o/rev.avi" << HOLIDAY << "641"
                                       << "481"
                                       << "642:482";
    QTest::newRow("holiday264 to webm") << "/o/rev.webm" << HOLIDAY << "641"
                                        << "481"
                                        << "642:482";
    // FLV from MPEG-4 is encoded with libx264, as the codec rows show, so its size is made even
    // too.
    QTest::newRow("flv from MPEG-4: even for its H.264") << "/o/rev.flv" << MPEG4_AVI << "641"
                                                         << "481"
                                                         << "642:482";
    QTest::newRow("flv from MPEG-2") << "/o/rev.flv" << MPEG2_MPG << "641"
                                     << "481"
                                     << "641:481";
    QTest::newRow("Reversed.AVI") << "/o/Reversed.AVI" << MPEG4_AVI << "641"
                                  << "481"
                                  << "641:481";
    // Unlike ffcodec_rule's "mp matches no rule" row, here .mp behaves like .mpg and .mpeg and
    // keeps the odd size.
    QTest::newRow("mp is part of .mpg") << "/o/rev.mp" << MPEG4_AVI << "641"
                                        << "481"
                                        << "641:481";
    QTest::newRow("mpeg without 264") << "/o/rev.mpeg" << MPEG2_MPG << "641"
                                      << "481"
                                      << "641:481";
    QTest::newRow("mp4") << "/o/rev.mp4" << MPEG4_AVI << "641"
                         << "481"
                         << "642:482";
    QTest::newRow("mkv") << "/o/rev.mkv" << WMV_ASF << "641"
                         << "481"
                         << "642:482";
    // With no description, mov and a path without extension still take the even rounding, the
    // default case.
    QTest::newRow("mov") << "/o/rev.mov"
                         << ""
                         << "641"
                         << "481"
                         << "642:482";
    QTest::newRow("no extension") << "/o/rev"
                                  << ""
                                  << "641"
                                  << "481"
                                  << "642:482";
    // Leading zeros and a plus sign are accepted. A value the rule leaves unchanged is returned as
    // typed, and only a changed one is rewritten as a plain number.
    QTest::newRow("unchanged values keep their text") << "/o/rev.rm"
                                                      << ""
                                                      << "0640"
                                                      << "+480"
                                                      << "0640:+480";
    QTest::newRow("changed values are written anew") << "/o/rev.mp4"
                                                     << ""
                                                     << "0641"
                                                     << "+480"
                                                     << "642:+480";
}

void TestRulesOutput::ffframesize() {
    QFETCH(QString, output);
    QFETCH(QString, info);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, expected);
    QCOMPARE(ffframesize_rule(width, height, output, info), expected);
}

// Unlike proportional_value, which returns nothing for bad text, this rule throws
// std::invalid_argument for a non-numeric width or an empty height.
void TestRulesOutput::ffframesizeRefusesNonNumbers() {
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             ffframesize_rule("64x", "480", "/o/rev.mp4", QString()));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             ffframesize_rule("640", "", "/o/rev.mp4", QString()));
}

// Each row gives the picture's colour facts, the target codec, the expected tagging options and
// the expected scale-filter piece, which is empty when no matrix conversion is needed.
void TestRulesOutput::colours_data() {
    QTest::addColumn<PictureFacts>("picture");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("piece");
    const auto picture = [](const char* matrix, const char* primaries, const char* transfer) {
        PictureFacts p;
        p.matrix = matrix;
        p.primaries = primaries;
        p.transfer = transfer;
        return p;
    };
    // Every expected tag set ends with -color_range tv, whatever range the source had.
    const auto tags = [](const char* matrix, const char* primaries, const char* transfer) {
        return QString(" -colorspace %1 -color_primaries %2 -color_trc %3 -color_range tv")
            .arg(matrix, primaries, transfer);
    };
    // The conversion always targets the bt601 matrix and names the source matrix given here.
    const auto from = [](const char* matrix) {
        return QString(",scale=in_color_matrix=%1:out_color_matrix=bt601:"
                       "flags=accurate_rnd+full_chroma_int")
            .arg(matrix);
    };
    const PictureFacts bt709 = picture("bt709", "bt709", "bt709");
    QTest::newRow("untagged stays untagged")
        << PictureFacts{} << "libx264" << tags("unknown", "unknown", "unknown") << "";
    QTest::newRow("untagged into MPEG-4")
        << PictureFacts{} << "mpeg4" << tags("unknown", "unknown", "unknown") << "";
    QTest::newRow("BT.709 in H.264") << bt709 << "libx264" << tags("bt709", "bt709", "bt709") << "";
    QTest::newRow("BT.709 in H.264 by the container")
        << bt709 << "h264" << tags("bt709", "bt709", "bt709") << "";
    QTest::newRow("BT.709 in MPEG-2")
        << bt709 << "mpeg2video" << tags("bt709", "bt709", "bt709") << "";
    // For these codecs a BT.709 picture is tagged with the bt470bg matrix and converted from bt709
    // by the scale filter; its primaries and transfer tags stay bt709.
    for (const char* codec :
         {"mpeg4", "libxvid", "mpeg1video", "flv1", "rv20", "wmv2", "msmpeg4v3", "libvpx"})
        QTest::addRow("BT.709 in %s: converted to BT.601", codec)
            << bt709 << codec << tags("bt470bg", "bt709", "bt709") << from("bt709");
    // The bt470bg transfer is written under the option's own name, gamma28.
    QTest::newRow("PAL, its transfer by the option's name")
        << picture("bt470bg", "bt470bg", "bt470bg") << "mpeg4"
        << tags("bt470bg", "bt470bg", "gamma28") << "";
    QTest::newRow("NTSC matrix only") << picture("smpte170m", "unknown", "unknown") << "libx264"
                                      << tags("smpte170m", "unknown", "unknown") << "";
    PictureFacts full = bt709;
    full.fullRange = true;
    QTest::newRow("full range becomes limited")
        << full << "libx264" << tags("bt709", "bt709", "bt709") << "";
    // PQ and HLG sources are tagged fully as bt709 in H.264, with no scale piece.
    const PictureFacts pq = picture("bt2020nc", "bt2020", "smpte2084");
    QTest::newRow("PQ tone-mapped") << pq << "libx264" << tags("bt709", "bt709", "bt709") << "";
    QTest::newRow("HLG tone-mapped") << picture("bt2020nc", "bt2020", "arib-std-b67") << "h264"
                                     << tags("bt709", "bt709", "bt709") << "";
    QTest::newRow("PQ tone-mapped into MPEG-4")
        << pq << "mpeg4" << tags("bt470bg", "bt709", "bt709") << from("bt709");
    // BT.2020 SDR keeps its primaries and transfer tags, but the conversion names bt2020 as the
    // source matrix, not bt2020nc.
    QTest::newRow("BT.2020 SDR into MPEG-4")
        << picture("bt2020nc", "bt2020", "bt2020-10") << "mpeg4"
        << tags("bt470bg", "bt2020", "bt2020-10") << from("bt2020");
    // An RGB source is tagged and converted with bt709 as its matrix, not with the gbr it reports.
    PictureFacts rgb = picture("gbr", "bt709", "iec61966-2-1");
    rgb.rgb = true;
    QTest::newRow("RGB converted with BT.709")
        << rgb << "libx264" << tags("bt709", "bt709", "iec61966-2-1") << "";
    QTest::newRow("RGB into FLV1")
        << rgb << "flv1" << tags("bt470bg", "bt709", "iec61966-2-1") << from("bt709");
}

// Both rules are checked on the same row, so the tags and the filter always describe one picture.
void TestRulesOutput::colours() {
    QFETCH(PictureFacts, picture);
    QFETCH(QString, codec);
    QFETCH(QString, options);
    QFETCH(QString, piece);
    QCOMPARE(colour_options(picture, codec), options);
    QCOMPARE(matrix_piece(picture, codec), piece);
}

// Tempo is in percent. Above 400, each step adds atempo=2 and takes 200 off; between 200 and 400
// the chain is 2 and then tempo/200, so 601 gives three 2s and 201/200 = 1.005. Up to 200 it is
// tempo/100. Below 50 it is 0.5 then (tempo+50)/100: 30 gives 0.5 and 0.8. Below 20 nothing is
// added, and above 800 the value is taken as 800.
void TestRulesOutput::tempoPiece_data() {
    QTest::addColumn<int>("tempo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("700") << 700 << ",atempo=2,atempo=2,atempo=2,atempo=1.5";
    QTest::newRow("601") << 601 << ",atempo=2,atempo=2,atempo=2,atempo=1.005";
    QTest::newRow("600") << 600 << ",atempo=2,atempo=2,atempo=2";
    QTest::newRow("500") << 500 << ",atempo=2,atempo=2,atempo=1.5";
    QTest::newRow("401") << 401 << ",atempo=2,atempo=2,atempo=1.005";
    QTest::newRow("400") << 400 << ",atempo=2,atempo=2";
    QTest::newRow("300") << 300 << ",atempo=2,atempo=1.5";
    QTest::newRow("201") << 201 << ",atempo=2,atempo=1.005";
    QTest::newRow("200") << 200 << ",atempo=2";
    QTest::newRow("150") << 150 << ",atempo=1.5";
    QTest::newRow("50") << 50 << ",atempo=0.5";
    QTest::newRow("49") << 49 << ",atempo=0.5,atempo=0.99";
    QTest::newRow("30") << 30 << ",atempo=0.5,atempo=0.8";
    QTest::newRow("20") << 20 << ",atempo=0.5,atempo=0.7";
    QTest::newRow("19 adds nothing") << 19 << "";
    QTest::newRow("800") << 800 << ",atempo=2,atempo=2,atempo=2,atempo=2";
    QTest::newRow("above 800 as 800") << 1000 << ",atempo=2,atempo=2,atempo=2,atempo=2";
}

void TestRulesOutput::tempoPiece() {
    QFETCH(int, tempo);
    QFETCH(QString, expected);
    QCOMPARE(tempo_piece(tempo), expected);
}

// The setpts factor is 100/motion cut to two decimals, not rounded: 300 gives 0.333 and then 0.33,
// 70 gives 1.4285 and then 1.42, and 800 gives 0.125 and then 0.12. Zero motion adds nothing
// instead of dividing by zero.
void TestRulesOutput::motionPiece_data() {
    QTest::addColumn<int>("motion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("200") << 200 << ",setpts=0.5*PTS";
    QTest::newRow("300 cut, not rounded") << 300 << ",setpts=0.33*PTS";
    QTest::newRow("70") << 70 << ",setpts=1.42*PTS";
    QTest::newRow("20") << 20 << ",setpts=5*PTS";
    QTest::newRow("800") << 800 << ",setpts=0.12*PTS";
    QTest::newRow("700") << 700 << ",setpts=0.14*PTS";
    QTest::newRow("0 adds nothing") << 0 << "";
}

void TestRulesOutput::motionPiece() {
    QFETCH(int, motion);
    QFETCH(QString, expected);
    QCOMPARE(motion_piece(motion), expected);
}

// A positive fraction is passed through as num/den; a zero numerator, a zero denominator or a
// negative rate falls back to a plain 25.
void TestRulesOutput::imageInput_data() {
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<QString>("expected");
    QTest::newRow("NTSC") << 30000 << 1001 << " -framerate 30000/1001";
    QTest::newRow("25/1") << 25 << 1 << " -framerate 25/1";
    QTest::newRow("unknown 0/1") << 0 << 1 << " -framerate 25";
    QTest::newRow("denominator 0") << 25 << 0 << " -framerate 25";
    QTest::newRow("negative") << -30 << 1 << " -framerate 25";
}

void TestRulesOutput::imageInput() {
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(QString, expected);
    QCOMPARE(image_input_options(num, den), expected);
}

// The result is typed * to / from and comes out even: 6*480/640 = 4.5 gives 4, 7.5 gives 8, and
// 3*1080/1920 = 1.6875 gives 2. A typed 1 stays 1.
void TestRulesOutput::proportionalValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected"); // -1: nothing
    QTest::newRow("640x480, width 320") << "320" << 640 << 480 << 240;
    QTest::newRow("640x480, width 6: 4.5 to 4") << "6" << 640 << 480 << 4;
    QTest::newRow("640x480, width 10: 7.5 to 8") << "10" << 640 << 480 << 8;
    QTest::newRow("640x480, width 2: 1.5 to 2") << "2" << 640 << 480 << 2;
    QTest::newRow("1920x1080, width 3: 1.6875") << "3" << 1920 << 1080 << 2;
    QTest::newRow("1920x1080, height 2 back to width") << "2" << 1080 << 1920 << 4;
    QTest::newRow("480x640, width 9000") << "9000" << 480 << 640 << 12000;
    QTest::newRow("1 stays below the fields' minimum") << "1" << 640 << 480 << 1;
    // With -1 for both sides the ratio is 1, so the typed value comes back unchanged.
    QTest::newRow("nothing loaded: -1 by -1") << "500" << -1 << -1 << 500;
    // The product is formed in 32 bits: 70000*70000 = 4900000000 wraps to 4900000000 - 4294967296
    // = 605032704 before the division by 1.
    QTest::newRow("product wraps in 32 bits") << "70000" << 1 << 70000 << 605032704;
    // A zero "from" gives 0 rather than failing.
    QTest::newRow("from 0") << "320" << 0 << 480 << 0;
    QTest::newRow("empty text") << "" << 640 << 480 << -1;
    QTest::newRow("not a number") << "3x" << 640 << 480 << -1;
}

void TestRulesOutput::proportionalValue() {
    QFETCH(QString, typed);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    const std::optional<int> value = proportional_value(typed, from, to);
    // A negative expected value marks the rows where no value must be returned at all.
    if (expected < 0)
        QVERIFY(!value.has_value());
    else
        QCOMPARE(value, std::optional<int>(expected));
}

// The tests need no QApplication, and because the Q_OBJECT class is declared in this .cpp its moc
// output has to be included here.
QTEST_APPLESS_MAIN(TestRulesOutput)
#include "test_rules_output.moc"
