#pragma once
// Reading and writing WAV files on libsndfile, and reversing one in time.

#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

// Writes `output` as `input` with the samples of each channel in reverse order, as two
// channels: mono is doubled, more than two channels are mixed down to two. The file is
// streamed in blocks from its end, so memory does not grow with the sound's length.
// `percent` is called as the work advances (0..100). Returns false with `error` set on
// failure; a partial output is removed then.
struct AudioReverseResult {
    bool ok = false;
    QString error;
};
AudioReverseResult reverse_audio_file(const QString& input, const QString& output,
                                      const std::function<void(int)>& percent);

// A run of `count` sample frames of a sound from frame `first`, played forward or reversed.
struct SoundPiece {
    int64_t first = 0, count = 0;
    bool reversed = false;
    bool operator==(const SoundPiece&) const = default;
};
// Writes `output` as the `pieces` of `input` one after the other, as two channels in the
// format reverse_audio_file writes; streamed in blocks like it. Returns false with `error` set
// when a piece lies outside the input or the files cannot be read or written; a partial output
// is removed then.
AudioReverseResult join_sound_pieces(const QString& input, const QVector<SoundPiece>& pieces,
                                     const QString& output,
                                     const std::function<void(int)>& percent);

// How many sample frames the sound of a file libsndfile reads holds; -1 when it cannot be read.
int64_t sound_frames(const QString& path);

// How long the sound of a file libsndfile reads lasts, in microseconds; -1 when it cannot be
// read.
int64_t wav_length_us(const QString& path);

// The transform component of the progress dialog: runs the reversal and reports it.
class TAudioTransform2 : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Reverses `input` into `output`; OnTransformBlock carries the progress, and
    // OnEndTransform follows once the output is complete and closed. Returns false with
    // LastError set on failure (no end notice then).
    bool Reverse(const QString& input, const QString& output);
    // Writes `output` as the `pieces` of `input`, reporting as Reverse does.
    bool Join(const QString& input, const QVector<SoundPiece>& pieces, const QString& output);
    QString LastError() const { return lastError_; }

  signals:
    void OnTransformBlock(int percent);
    void OnEndTransform();

  private:
    QString lastError_;
};
