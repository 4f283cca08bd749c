/*
 * Times the sound reversal of a WAV file against a plain block-by-block copy of the same file,
 * over a number of rounds, and turns the median times into megabytes per second. copy_wav is the
 * baseline: it streams 16-bit samples through one buffer into an RF64 file that keeps the input's
 * sample encoding. timed wraps either piece of work and keeps only the first error seen across all
 * runs. Outputs are deleted before each timed run so every run writes its file afresh.
 */
#include "audio_bench.h"

#include "stats.h"

#include "platform/audio/audiofile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sndfile.h>
#include <vector>

namespace {

// The block the reversal reads and writes (kBlockFrames in platform/audiofile.cpp).
constexpr sf_count_t kBlockFrames = 262144;

// Reads `input` front to back and writes it unchanged, in the reversal's output format.
QString copy_wav(const QString& input, const QString& output) {
    SF_INFO info{};
    SNDFILE* in = sf_open(QFile::encodeName(input).constData(), SFM_READ, &info);
    if (!in)
        return sf_strerror(nullptr);
    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = info.channels;
    // The container becomes RF64 while the sample encoding bits under SF_FORMAT_SUBMASK carry over
    // from the input; the auto-downgrade set below lets libsndfile write a plain WAV header when
    // the data stays small enough.
    outInfo.format = SF_FORMAT_RF64 | (info.format & SF_FORMAT_SUBMASK);
    SNDFILE* out = sf_open(QFile::encodeName(output).constData(), SFM_WRITE, &outInfo);
    if (!out) {
        sf_close(in);
        return sf_strerror(nullptr);
    }
    sf_command(out, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    std::vector<short> block(size_t(kBlockFrames) * info.channels);
    QString error;
    for (;;) {
        const sf_count_t n = sf_readf_short(in, block.data(), kBlockFrames);
        // Zero frames means end of file; a short last block is written with its own count n.
        if (n <= 0)
            break;
        if (sf_writef_short(out, block.data(), n) != n) {
            error = sf_strerror(out);
            break;
        }
    }
    sf_close(in);
    sf_close(out);
    return error;
}

double timed(const std::function<QString()>& work, QString* error) {
    QElapsedTimer clock;
    clock.start();
    const QString e = work();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // A later error never overwrites an earlier one, and a failed run still returns its time.
    if (!e.isEmpty() && error->isEmpty())
        *error = e;
    return seconds;
}

} // namespace

AudioBenchResult run_audio_bench(const QString& wav, int rounds) {
    AudioBenchResult r;
    r.bytes = QFileInfo(wav).size();
    const QString reversed = wav + ".reversed.wav";
    const QString copied = wav + ".copied.wav";
    // One untimed pass, so every run starts with the input in the page cache.
    copy_wav(wav, copied);
    for (int i = 0; i < rounds; ++i) {
        QFile::remove(reversed);
        QFile::remove(copied);
        r.reverseSeconds << timed(
            [&] {
                const AudioReverseResult a = reverse_audio_file(wav, reversed, {});
                return a.ok ? QString() : a.error;
            },
            &r.error);
        QFile::remove(copied);
        r.copySeconds << timed([&] { return copy_wav(wav, copied); }, &r.error);
    }
    QFile::remove(reversed);
    QFile::remove(copied);
    r.ok = r.error.isEmpty() && r.bytes > 0;
    // Throughput is input bytes over the median time, e.g. 105,840,000 bytes in a median 0.5 s
    // gives about 211.7 MB/s.
    r.reverseMBps = double(r.bytes) / 1e6 / median(r.reverseSeconds);
    r.copyMBps = double(r.bytes) / 1e6 / median(r.copySeconds);
    return r;
}
