#include "platform/audio/audiofile.h"

#include "platform/audio/stereomix.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <sndfile.h>
#include <type_traits>
#include <vector>

namespace {

constexpr sf_count_t kBlockFrames = 262144;

sf_count_t read_frames(SNDFILE* file, short* data, sf_count_t frames) {
    return sf_readf_short(file, data, frames);
}
sf_count_t read_frames(SNDFILE* file, int* data, sf_count_t frames) {
    return sf_readf_int(file, data, frames);
}
sf_count_t read_frames(SNDFILE* file, double* data, sf_count_t frames) {
    return sf_readf_double(file, data, frames);
}
sf_count_t write_frames(SNDFILE* file, const short* data, sf_count_t frames) {
    return sf_writef_short(file, data, frames);
}
sf_count_t write_frames(SNDFILE* file, const int* data, sf_count_t frames) {
    return sf_writef_int(file, data, frames);
}
sf_count_t write_frames(SNDFILE* file, const double* data, sf_count_t frames) {
    return sf_writef_double(file, data, frames);
}

template <typename T> T mixed(double value) {
    if constexpr (std::is_integral_v<T>)
        return T(std::clamp(std::llround(value), (long long)std::numeric_limits<T>::min(),
                            (long long)std::numeric_limits<T>::max()));
    else
        return value;
}

QString sound_error(SNDFILE* file, const QString& otherwise) {
    return sf_error(file) != SF_ERR_NO_ERROR ? QString::fromUtf8(sf_strerror(file)) : otherwise;
}

// Integer PCM is read and written as int, which libsndfile carries losslessly for every
// width up to 32 bits, and PCM of 16 bits or less as short, which carries it as losslessly
// at a third of the cost; floating-point data goes through double. Anything else
// (compressed subtypes) is decoded and written as 32-bit float.
enum class Samples { Short, Int, Double };
struct OutputFormat {
    Samples samples = Samples::Double;
    int subtype = SF_FORMAT_FLOAT;
    bool integer() const { return samples != Samples::Double; }
};

OutputFormat output_format(int inputFormat) {
    const int subtype = inputFormat & SF_FORMAT_SUBMASK;
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return {Samples::Short, subtype};
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return {Samples::Int, subtype};
    case SF_FORMAT_DOUBLE:
        return {Samples::Double, SF_FORMAT_DOUBLE};
    default:
        return {Samples::Double, SF_FORMAT_FLOAT};
    }
}

// Walks a sound of `frames` frames from its end in blocks, calling `block(start, count)` for
// each, and reports the share done.
template <typename Block>
QString walk_from_end(sf_count_t frames, const std::function<void(int)>& percent, Block block) {
    int reported = 0;
    for (sf_count_t end = frames; end > 0;) {
        const sf_count_t count = std::min(kBlockFrames, end);
        const sf_count_t start = end - count;
        if (const QString error = block(start, count); !error.isEmpty())
            return error;
        end = start;
        const int now = int((frames - end) * 100 / frames);
        if (now != reported && percent)
            percent(now);
        reported = now;
    }
    if (reported != 100 && percent)
        percent(100);
    return {};
}

QString seek(SNDFILE* in, sf_count_t frame) {
    return sf_seek(in, frame, SEEK_SET) == frame ? QString()
                                                 : sound_error(in, "Cannot seek in the sound file");
}

// `count` frames of `channels` channels as two channels, in reverse order when `reversed`.
template <typename T>
void to_stereo(const T* block, sf_count_t count, int channels, const StereoMix& mix, bool reversed,
               T* stereo) {
    const auto frame = [&](sf_count_t i) {
        return block + (reversed ? count - 1 - i : i) * channels;
    };
    if (mix.isCopy()) {
        for (sf_count_t i = 0; i < count; ++i) {
            stereo[size_t(i) * 2] = frame(i)[0];
            stereo[size_t(i) * 2 + 1] = frame(i)[channels - 1];
        }
        return;
    }
    for (sf_count_t i = 0; i < count; ++i)
        for (int side = 0; side < 2; ++side) {
            double sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += mix.weight(c, side) * double(frame(i)[c]);
            stereo[size_t(i) * 2 + side] = mixed<T>(sum);
        }
}

// Reads `in` block by block from its end, turns each block round and writes it as two
// channels to `out`.
template <typename T>
QString reverse_blocks(SNDFILE* in, const SF_INFO& info, SNDFILE* out, const StereoMix& mix,
                       const std::function<void(int)>& percent) {
    std::vector<T> block(size_t(kBlockFrames) * info.channels);
    std::vector<T> stereo(size_t(kBlockFrames) * 2);
    return walk_from_end(info.frames, percent, [&](sf_count_t start, sf_count_t count) {
        if (QString error = seek(in, start); !error.isEmpty())
            return error;
        if (read_frames(in, block.data(), count) != count)
            return sound_error(in, "The sound file ends before its stated length");
        to_stereo(block.data(), count, info.channels, mix, true, stereo.data());
        if (write_frames(out, stereo.data(), count) != count)
            return sound_error(out, "Cannot write the reversed sound");
        return QString();
    });
}

// Reads the pieces one after the other, each block turned round in a reversed piece, and writes
// them as two channels to `out`.
template <typename T>
QString join_blocks(SNDFILE* in, const SF_INFO& info, SNDFILE* out, const StereoMix& mix,
                    const QVector<SoundPiece>& pieces, const std::function<void(int)>& percent) {
    std::vector<T> block(size_t(kBlockFrames) * info.channels);
    std::vector<T> stereo(size_t(kBlockFrames) * 2);
    int64_t total = 0;
    for (const SoundPiece& piece : pieces)
        total += piece.count;
    int64_t done = 0;
    int reported = 0;
    for (const SoundPiece& piece : pieces) {
        for (sf_count_t left = piece.count; left > 0;) {
            const sf_count_t count = std::min(kBlockFrames, left);
            // A reversed piece is read from its end.
            const sf_count_t start =
                piece.reversed ? piece.first + left - count : piece.first + piece.count - left;
            if (QString error = seek(in, start); !error.isEmpty())
                return error;
            if (read_frames(in, block.data(), count) != count)
                return sound_error(in, "The sound file ends before its stated length");
            to_stereo(block.data(), count, info.channels, mix, piece.reversed, stereo.data());
            if (write_frames(out, stereo.data(), count) != count)
                return sound_error(out, "Cannot write the joined sound");
            left -= count;
            done += count;
            if (const int now = int(done * 100 / total); now != reported && percent)
                percent(reported = now);
        }
    }
    return {};
}

// Stereo integer PCM whose output keeps the input's sample format needs no conversion: its
// frames are reversed as they lie in the file, in place. (Floating-point files are left to
// libsndfile's sample path, which keeps their PEAK chunk right.)
template <size_t N> struct RawFrame { unsigned char bytes[N]; };

template <typename Frame>
QString reverse_raw(SNDFILE* in, const SF_INFO& info, SNDFILE* out,
                    const std::function<void(int)>& percent) {
    constexpr auto kFrameBytes = sf_count_t(sizeof(Frame));
    std::array<std::vector<Frame>, 2> blocks{std::vector<Frame>(kBlockFrames),
                                             std::vector<Frame>(kBlockFrames)};
    const auto read = [in, &blocks](int which, sf_count_t start, sf_count_t count) {
        if (QString error = seek(in, start); !error.isEmpty())
            return error;
        const sf_count_t bytes = count * kFrameBytes;
        return sf_read_raw(in, blocks[which].data(), bytes) == bytes
                   ? QString()
                   : sound_error(in, "The sound file ends before its stated length");
    };
    // The block before is read on a second thread while this one is turned round and written,
    // so that the two copies through the kernel, reading and writing, overlap. Only that
    // thread touches `in` until its result is taken.
    std::future<QString> reading;
    int which = 0;
    return walk_from_end(info.frames, percent, [&](sf_count_t start, sf_count_t count) {
        if (QString error = reading.valid() ? reading.get() : read(which, start, count);
            !error.isEmpty())
            return error;
        if (start > 0) {
            const sf_count_t before = std::min(kBlockFrames, start);
            reading = std::async(std::launch::async, read, 1 - which, start - before, before);
        }
        std::vector<Frame>& block = blocks[which];
        std::reverse(block.begin(), block.begin() + count);
        if (sf_write_raw(out, block.data(), count * kFrameBytes) != count * kFrameBytes)
            return sound_error(out, "Cannot write the reversed sound");
        which = 1 - which;
        return QString();
    });
}

// Bytes of one stereo frame when `in` can be reversed as raw bytes into an output of
// `outputFormat`: the same integer sample format, stored little-endian by both files; 0
// otherwise.
int raw_stereo_frame_bytes(const SF_INFO& in, int outputFormat) {
    const int major = in.format & SF_FORMAT_TYPEMASK;
    const int subtype = in.format & SF_FORMAT_SUBMASK;
    const bool littleEndianFile = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX ||
                                  major == SF_FORMAT_RF64 || major == SF_FORMAT_W64;
    if (in.channels != 2 || !littleEndianFile ||
        (in.format & SF_FORMAT_ENDMASK) != SF_ENDIAN_FILE ||
        (outputFormat & SF_FORMAT_SUBMASK) != subtype)
        return 0;
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
        return 2;
    case SF_FORMAT_PCM_16:
        return 4;
    case SF_FORMAT_PCM_24:
        return 6;
    case SF_FORMAT_PCM_32:
        return 8;
    default:
        return 0;
    }
}

QString reverse_samples(SNDFILE* in, const SF_INFO& info, SNDFILE* out, const SF_INFO& outInfo,
                        Samples samples, const StereoMix& mix,
                        const std::function<void(int)>& percent) {
    switch (raw_stereo_frame_bytes(info, outInfo.format)) {
    case 2:
        return reverse_raw<uint16_t>(in, info, out, percent);
    case 4:
        return reverse_raw<uint32_t>(in, info, out, percent);
    case 6:
        return reverse_raw<RawFrame<6>>(in, info, out, percent);
    case 8:
        return reverse_raw<uint64_t>(in, info, out, percent);
    default:
        break;
    }
    switch (samples) {
    case Samples::Short:
        return reverse_blocks<short>(in, info, out, mix, percent);
    case Samples::Int:
        return reverse_blocks<int>(in, info, out, mix, percent);
    default:
        return reverse_blocks<double>(in, info, out, mix, percent);
    }
}

QVector<int> channel_map(SNDFILE* file, int channels) {
    QVector<int> map(channels);
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(sizeof(int) * channels)) !=
        SF_TRUE)
        map.clear();
    return map;
}

bool same_file(const QFileInfo& a, const QFileInfo& b) {
    if (!a.exists() || !b.exists())
        return false;
    return a.canonicalFilePath() == b.canonicalFilePath();
}

} // namespace

namespace {

// Opens `input` and writes `output` as two channels by `write(in, info, out, outInfo, samples,
// mix)`, which returns its failure; a partial output is removed.
template <typename Write>
AudioReverseResult write_stereo(const QString& input, const QString& output,
                                const std::function<void(int)>& percent, Write write) {
    const QFileInfo inputInfo(input), outputInfo(output);
    if (same_file(inputInfo, outputInfo))
        return {false, "The reversed sound cannot replace its own source"};

    SF_INFO info{};
    SNDFILE* in =
        sf_open(QFile::encodeName(inputInfo.absoluteFilePath()).constData(), SFM_READ, &info);
    if (!in)
        return {false, QString::fromUtf8(sf_strerror(nullptr))};
    if (info.channels < 1) {
        sf_close(in);
        return {false, "The sound file has no channels"};
    }
    const StereoMix mix(info.channels, channel_map(in, info.channels));

    const OutputFormat format = output_format(info.format);
    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = 2;
    // RF64 falls back to a plain WAV header on closing whenever the sound fits one.
    outInfo.format = SF_FORMAT_RF64 | format.subtype;
    if (!sf_format_check(&outInfo))
        outInfo.format = SF_FORMAT_RF64 | (format.integer() ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    const QString outputPath = outputInfo.absoluteFilePath();
    SNDFILE* out = sf_open(QFile::encodeName(outputPath).constData(), SFM_WRITE, &outInfo);
    if (!out) {
        const QString error = QString::fromUtf8(sf_strerror(nullptr));
        sf_close(in);
        return {false, error};
    }
    sf_command(out, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    if (percent)
        percent(0);
    QString error = write(in, info, out, outInfo, format.samples, mix);
    sf_close(in);
    if (sf_close(out) != 0 && error.isEmpty())
        error = "Cannot finish writing the reversed sound";
    if (!error.isEmpty()) {
        QFile::remove(outputPath);
        return {false, error};
    }
    return {true, {}};
}

} // namespace

AudioReverseResult reverse_audio_file(const QString& input, const QString& output,
                                      const std::function<void(int)>& percent) {
    return write_stereo(input, output, percent,
                        [&](SNDFILE* in, const SF_INFO& info, SNDFILE* out, const SF_INFO& outInfo,
                            Samples samples, const StereoMix& mix) {
                            return reverse_samples(in, info, out, outInfo, samples, mix, percent);
                        });
}

AudioReverseResult join_sound_pieces(const QString& input, const QVector<SoundPiece>& pieces,
                                     const QString& output,
                                     const std::function<void(int)>& percent) {
    return write_stereo(
        input, output, percent,
        [&](SNDFILE* in, const SF_INFO& info, SNDFILE* out, const SF_INFO&, Samples samples,
            const StereoMix& mix) {
            for (const SoundPiece& piece : pieces)
                if (piece.first < 0 || piece.count < 0 || piece.first + piece.count > info.frames)
                    return QString("The sound file holds %1 samples, not the %2 to %3 asked for")
                        .arg(info.frames)
                        .arg(piece.first)
                        .arg(piece.first + piece.count);
            switch (samples) {
            case Samples::Short:
                return join_blocks<short>(in, info, out, mix, pieces, percent);
            case Samples::Int:
                return join_blocks<int>(in, info, out, mix, pieces, percent);
            default:
                return join_blocks<double>(in, info, out, mix, pieces, percent);
            }
        });
}

namespace {

// What the header of a sound file says, without its samples; nothing when it cannot be read.
std::optional<SF_INFO> sound_header(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    sf_close(file);
    return info;
}

} // namespace

int64_t sound_frames(const QString& path) {
    const std::optional<SF_INFO> info = sound_header(path);
    return info ? info->frames : -1;
}

int64_t wav_length_us(const QString& path) {
    const std::optional<SF_INFO> info = sound_header(path);
    if (!info || info->samplerate <= 0)
        return -1;
    return static_cast<int64_t>(info->frames) * 1000000 / info->samplerate;
}

bool TAudioTransform2::Join(const QString& input, const QVector<SoundPiece>& pieces,
                            const QString& output) {
    const AudioReverseResult result = join_sound_pieces(
        input, pieces, output, [this](int percent) { emit OnTransformBlock(percent); });
    lastError_ = result.error;
    if (!result.ok)
        return false;
    emit OnEndTransform();
    return true;
}

bool TAudioTransform2::Reverse(const QString& input, const QString& output) {
    const AudioReverseResult result =
        reverse_audio_file(input, output, [this](int percent) { emit OnTransformBlock(percent); });
    lastError_ = result.error;
    if (!result.ok)
        return false;
    emit OnEndTransform();
    return true;
}

#include "moc_audiofile.cpp"
