#include "settings/codec_limit_rules.h"

#include "settings/animated_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The rates of MPEG-1 video.
const std::vector<FrameRate> MPEG1_RATES = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                            {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
// The rates FFmpeg's MPEG-2 encoder writes: MPEG-2's own with its rate extension.
const std::vector<FrameRate> MPEG2_RATES = {
    {1, 1},        {2, 1},        {3, 1},        {4, 1},        {5, 1},        {6, 1},
    {8, 1},        {9, 1},        {10, 1},       {12, 1},       {15, 1},       {16, 1},
    {18, 1},       {20, 1},       {24, 1},       {25, 1},       {30, 1},       {32, 1},
    {36, 1},       {40, 1},       {45, 1},       {48, 1},       {50, 1},       {60, 1},
    {72, 1},       {75, 1},       {80, 1},       {90, 1},       {96, 1},       {100, 1},
    {120, 1},      {150, 1},      {180, 1},      {200, 1},      {240, 1},      {750, 1001},
    {800, 1001},   {960, 1001},   {1000, 1001},  {1200, 1001},  {1250, 1001},  {1500, 1001},
    {1600, 1001},  {1875, 1001},  {2000, 1001},  {2400, 1001},  {2500, 1001},  {3000, 1001},
    {3750, 1001},  {4000, 1001},  {4800, 1001},  {5000, 1001},  {6000, 1001},  {7500, 1001},
    {8000, 1001},  {10000, 1001}, {12000, 1001}, {15000, 1001}, {20000, 1001}, {24000, 1001},
    {30000, 1001}, {60000, 1001}};

// A rate within this part of a table's rate counts as that rate ("29.97" as 30000/1001),
// as long as the pictures drift less than half a frame from their times over the whole
// output (FFmpeg repeats or drops a picture only once they are more than a frame off).
constexpr double NEAR = 2e-3;

// RealVideo pictures go into .rm packets of at most 64 kB. Capped at 60000 bytes by the
// encoder's buffer, the pictures fit up to this many 16 x 16 blocks: even at its coarsest the
// encoder needs up to 10 bytes a block for a grainy picture.
constexpr int RV_BUFFER_BITS = 480000;
constexpr int RV_MOST_BLOCKS = 6144;

double value(FrameRate r) {
    return static_cast<double>(r.num) / r.den;
}

FrameRate usable(FrameRate r) {
    return r.num > 0 && r.den > 0 ? r : FrameRate{25, 1};
}

const std::vector<FrameRate>* rate_table(const QString& codec) {
    if (codec == QLatin1String("mpeg1video"))
        return &MPEG1_RATES;
    if (codec == QLatin1String("mpeg2video"))
        return &MPEG2_RATES;
    return nullptr;
}

struct Carrier {
    FrameRate rate;
    int repeats = 1;
    double error = 0; // relative
};

double fastest(const std::vector<FrameRate>& table) {
    double most = 0;
    for (const FrameRate& t : table)
        most = std::max(most, value(t));
    return most;
}

// The table's rate nearest to a whole multiple of `rate`, with the fewest repeats of those as
// near ("29.97" as 30000/1001, 15 as 30 with each picture twice).
std::optional<Carrier> carrier(const std::vector<FrameRate>& table, FrameRate rate) {
    const double r = value(rate);
    std::optional<Carrier> best;
    for (int repeats = 1; repeats * r <= fastest(table) * (1 + NEAR); ++repeats)
        for (const FrameRate& t : table) {
            const double error = std::abs(value(t) / (repeats * r) - 1);
            if (error <= NEAR && (!best || error < best->error - 1e-9))
                best = Carrier{t, repeats, error};
        }
    return best;
}

// The table's rate FFmpeg picks for `rate` by itself: the nearest.
FrameRate nearest(const std::vector<FrameRate>& table, FrameRate rate) {
    FrameRate best = table.front();
    for (const FrameRate& t : table)
        if (std::abs(value(t) - value(rate)) < std::abs(value(best) - value(rate)))
            best = t;
    return best;
}

// "23.976", "29.97", "120".
QString rate_text(double rate) {
    QString text = QString::number(rate, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString option_rate(FrameRate r) {
    return r.den == 1 ? QString::number(r.num) : QStringLiteral("%1/%2").arg(r.num).arg(r.den);
}

QString codec_name(const QString& codec) {
    if (codec == QLatin1String("mpeg1video"))
        return QStringLiteral("MPEG-1 video");
    if (codec == QLatin1String("mpeg2video"))
        return QStringLiteral("MPEG-2 video");
    return QStringLiteral("MPEG-4 video");
}

// "The MPEG-1 video of a .mpg file"
QString whose(const OutputPictures& p) {
    return QStringLiteral("The %1 of a %2 file")
        .arg(codec_name(p.videoCodec), p.extension.toLower());
}

QString size_text(const OutputPictures& p) {
    return QStringLiteral("%1 x %2").arg(p.width).arg(p.height);
}

QString rate_problem(const OutputPictures& p, const std::vector<FrameRate>& table) {
    const FrameRate rate = usable(p.rate);
    const std::optional<Carrier> found = carrier(table, rate);
    if (found && p.frames * found->error < 0.5)
        return {};
    const QString keep = QStringLiteral(" Please save it as .mp4 or .mkv to keep every picture.");
    if (value(rate) > fastest(table) * (1 + NEAR))
        return whose(p) +
               QStringLiteral(" carries at most %1 pictures a second; this video has %2.")
                   .arg(rate_text(fastest(table)), rate_text(value(rate))) +
               keep;
    const FrameRate written = nearest(table, rate);
    return whose(p) +
           QStringLiteral(" cannot carry %1 pictures a second: FFmpeg would write %2 a second "
                          "and %3 pictures.")
               .arg(rate_text(value(rate)), rate_text(value(written)),
                    value(written) < value(rate) ? QStringLiteral("drop")
                                                 : QStringLiteral("repeat")) +
           keep;
}

QString size_problem(const OutputPictures& p) {
    const QString smaller =
        QStringLiteral(" Please save it as .mkv to keep its size, or choose a smaller frame size.");
    const QString& codec = p.videoCodec;
    if (codec == QLatin1String("mpeg1video") && (p.width > 4095 || p.height > 4095))
        return whose(p) +
               QStringLiteral(" is at most 4095 pixels wide and 4095 high; this video's "
                              "pictures are %1.")
                   .arg(size_text(p)) +
               smaller;
    if (codec == QLatin1String("mpeg2video") && (p.width % 4096 == 0 || p.height % 4096 == 0))
        return whose(p) +
               QStringLiteral(" cannot be 4096 or 8192 pixels wide or high; this video's "
                              "pictures are %1. Please save it as .mkv to keep its size, or "
                              "choose another frame size.")
                   .arg(size_text(p));
    if (codec == QLatin1String("mpeg4") && (p.width > 8191 || p.height > 8191))
        return whose(p) +
               QStringLiteral(" is at most 8191 pixels wide and 8191 high; this video's "
                              "pictures are %1.")
                   .arg(size_text(p)) +
               smaller;
    const int64_t blocks = int64_t{(p.width + 15) / 16} * ((p.height + 15) / 16);
    if (codec == QLatin1String("rv20") && blocks > RV_MOST_BLOCKS)
        return QStringLiteral("A %1 file holds each RealVideo picture in at most 64 kB, too "
                              "little for a grainy picture of more than 1.57 million pixels; "
                              "this video's pictures are %2.")
                   .arg(p.extension.toLower(), size_text(p)) +
               smaller;
    return {};
}

} // namespace

CarriedRate carried_rate(const OutputPictures& pictures) {
    const FrameRate rate = usable(pictures.rate);
    const std::vector<FrameRate>* table = rate_table(pictures.videoCodec);
    if (!table)
        return {rate, 1};
    const std::optional<Carrier> found = carrier(*table, rate);
    if (!found)
        return {nearest(*table, rate), 1};
    return {found->rate, found->repeats};
}

QString codec_limit_options(const OutputPictures& pictures) {
    if (pictures.videoCodec == QLatin1String("rv20")) {
        // The buffer refills within one frame, so it caps each picture, not their average.
        const auto perSecond = static_cast<int64_t>(std::ceil(value(usable(pictures.rate))));
        return QStringLiteral(" -maxrate %1 -bufsize %2")
            .arg(perSecond * RV_BUFFER_BITS)
            .arg(RV_BUFFER_BITS);
    }
    const CarriedRate carried = carried_rate(pictures);
    // Repeated at a constant rate also where the container would take the pictures' own
    // times (MPEG-TS) and leave the stream's declared rate untrue.
    if (carried.repeats > 1)
        return QStringLiteral(" -r ") + option_rate(carried.rate) +
               QStringLiteral(" -fps_mode cfr");
    return {};
}

QString codec_limit_problem(const OutputPictures& pictures) {
    if (const QString problem = animated_rate_problem(pictures); !problem.isEmpty())
        return problem;
    if (const std::vector<FrameRate>* table = rate_table(pictures.videoCodec))
        if (const QString problem = rate_problem(pictures, *table); !problem.isEmpty())
            return problem;
    return size_problem(pictures);
}
