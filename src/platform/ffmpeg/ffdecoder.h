#pragma once
// The source decoder: opens one file with libavformat, reports its streams, and decodes
// single video frames for the previews. One decoder and one conversion context stay open
// from one load to the next.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

// Seek flags, FFmpeg's values.
constexpr int SEEK_FLAG_BACKWARD = 1;
constexpr int SEEK_FLAG_ANY = 4;

// Durations in microseconds; DURATION_UNKNOWN when the file does not tell.
constexpr int64_t DURATION_UNKNOWN = INT64_MIN;

struct TFileStreamInfo {
    // Container duration; measured from the pictures when the file's own is a guess from its
    // bit rate or missing.
    int64_t Duration = DURATION_UNKNOWN;
    int32_t BitRate = 0; // whole file, bits per second; 0 when unknown
};

struct TVideoStreamInfo {
    // First video stream: from its first picture to the end of its last, read from the file's
    // packets; -1 when unknown.
    int64_t Duration = -1;
    int64_t StartTime = 0; // its first picture's time in the file's own clock
    // False for raw streams, whose pictures have only an order: they are counted from 0 at the
    // frame rate.
    bool OwnTimes = true;
    // The picture as it is displayed: a stream turned by a quarter turn has its stored width
    // and height swapped.
    int32_t Width = -1;
    int32_t Height = -1;
    int32_t BitRate = 0;      // bits per second; 0 when unknown
    int32_t FrameRateNum = 0; // average rate when both terms are non-zero, else the base rate
    int32_t FrameRateDen = 1;
    int32_t BaseRateNum = 0; // the rate every picture's time lies on, as FFmpeg guesses it
    int32_t BaseRateDen = 1;
};

// How the first video stream's pictures are made. Colour names are FFmpeg's own
// ("bt709", "smpte2084"), "unknown" when the file does not say.
struct TPictureInfo {
    QString ColorSpace = "unknown", ColorPrimaries = "unknown", ColorTransfer = "unknown";
    bool FullRange = false;
    bool Rgb = false;        // RGB or palette pictures, not YUV
    bool Interlaced = false; // the stream's frames hold two fields of different moments
};

struct TAudioStreamInfo {
    int32_t Channels = -1; // -1 when there is no audio stream
    int32_t SampleRate = 0;
};

class TFFDecoder {
  public:
    TFFDecoder();
    ~TFFDecoder();
    TFFDecoder(const TFFDecoder&) = delete;
    TFFDecoder& operator=(const TFFDecoder&) = delete;

    // Closes any open file first, whether or not the new one opens.
    bool OpenFile(const QString& path);
    void CloseFile();
    QString FileName() const;

    int VideoStreamCount() const; // 0 when no file is open
    int AudioStreamCount() const;
    int FirstVideoStream() const; // -1 when there is none
    int FirstAudioStream() const;
    // The sound stream a job takes, which GetAudioStreamInfo describes: the first, unless
    // another was chosen since the file was opened; -1 when there is none.
    int ChosenAudioStream() const;
    // Chooses the `number`th sound stream of the file, counted from 0. False, and the choice
    // unchanged, when the file has no such stream.
    bool ChooseAudioStream(int number);

    // Defaults (see the structs) when nothing is open.
    TFileStreamInfo GetFileStreamInfo() const;
    TVideoStreamInfo GetVideoStreamInfo() const;
    TAudioStreamInfo GetAudioStreamInfo() const;
    TPictureInfo GetPictureInfo() const;
    // FFmpeg's own description of the open file (av_dump_format), one item per line;
    // empty when nothing is open.
    QString GetFileInfoText() const;

    // The input seek ("-ss", microseconds after the file's start) from which the `ffmpeg`
    // program decodes every picture from `positionUs` after the first picture on; 0 when it
    // has to decode from the beginning. Reads the file anew; the previews are not moved.
    int64_t InputSeekBefore(int64_t positionUs) const;

    bool Seek(int flags, int64_t positionUs);
    // Decodes the next complete picture of the given stream (the first video stream).
    bool DecodeVideoFrame(int stream);

    // The search for one picture of the first video stream by its time, for the previews:
    // the first picture from `fromUs` on or, with `last`, the last one up to `toUs`
    // (microseconds from the stream's start, as FramePTS counts). The pictures it passes over
    // are not converted, and those before `fromUs` that no other picture is decoded from are
    // not decoded at all. Aiming keeps what has been decoded and returns true when decoding on
    // from there is the shortest way to the picture: it is held already, or no key frame lies
    // before it after the last decoded picture. Otherwise the caller seeks first; a seek
    // keeps the aim.
    bool AimAt(int64_t fromUs, int64_t toUs, bool last);
    // True while the search for that picture goes on. DecodeVideoFrame ends a search.
    bool AimedAt(int64_t fromUs, int64_t toUs, bool last) const;
    // True when the last decoded picture is what the search for that picture found.
    bool Holds(int64_t fromUs, int64_t toUs, bool last) const;
    enum class Search { Found, Going, Ended };
    // Decodes on towards the aimed picture, at most `pictures` pictures. Found: the last
    // decoded picture is the one aimed at. Ended: the stream ended or failed first, or nothing
    // is aimed at; the last decoded picture stays. Both end the search.
    Search DecodeTowards(int pictures);
    // Converts the last decoded picture into `bitmap` as it is displayed: turned the way the
    // stream's display matrix asks by quarter turns and mirrors, as the `ffmpeg` program turns
    // the pictures it decodes; `bitmap` takes that picture's size. The result is a
    // Format_RGB32 image that a later conversion never writes into once a copy of it is kept
    // elsewhere.
    bool CopyFrameToBitmap(QImage& bitmap);
    // The same picture converted straight into the displayed `size` (for the previews).
    bool CopyFrameToBitmap(QImage& bitmap, QSize size);
    // Presentation time of the last decoded picture, microseconds from the stream's start.
    // The pictures of a stream without times of its own are counted from its beginning at
    // its frame rate, as the `ffmpeg` program is told to count them; 0 when a picture has no
    // time (such a stream after a seek elsewhere than its beginning).
    int64_t FramePTS() const;

    QString LastError() const;

  private:
    struct State;
    std::unique_ptr<State> d;
};
