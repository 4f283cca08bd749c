#pragma once
// Everything a reverse job does, decided once when the Reverse command starts. Every stage
// builds its ffmpeg arguments from it, and every hand-over and the output are checked against
// it: the chosen pictures, each once, in reverse order, in step with the chosen sound.

#include "common/file_identity.h"
#include "job/boomerang_rules.h"
#include "job/reverse_rules.h"
#include "settings/animated_rules.h"
#include "settings/output_rules.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// The output the assembly is to write, as the plan works it out.
struct PlannedOutput {
    int64_t durationUs = 0;
    // How many the output holds: exactly that many, or up to `picturesMax` where a changed
    // motion or a repeated picture leaves FFmpeg's constant rate its own rounding.
    int64_t pictures = 0, picturesMax = 0;
    bool sound = false;      // the output carries a sound stream
    int64_t soundTailUs = 0; // how long the sound runs on past the pictures (sound_tail_us)
};

// One piece of a job in pieces (piece_rules.h).
struct PiecePlan {
    Extraction extraction; // its pictures
    // The pictures its file holds; 0 for the output's last piece, which ends where the
    // output's planned time does.
    int64_t outputPictures = 0;
};

struct JobPlan {
    // The source and the streams taken from it, by their index in the file.
    QString source;
    FileIdentity sourceIdentity;
    int videoStream = -1;
    int soundStream = -1; // extracted for "Original Sound" and "Reverse Sound"; -1 otherwise

    // "Other Audio File": the file and the sound stream taken from it.
    QString otherAudio;
    int otherAudioStream = -1;           // its index in the file
    int otherAudioSoundNumber = -1;      // the how-manieth sound stream of the file it is
    std::optional<int64_t> otherAudioUs; // its length when the file states it exactly

    Segment segment;       // on the sliders' scale
    FrameRate rate;        // the job's one frame rate
    Extraction extraction; // the first picture, how many, and the sound's cut
    SourceFacts facts;     // the displayed size, colours and the source's description

    AssemblySettings settings; // the sound, the speeds, the size; source and output paths
    QString output;            // the chosen file
    QString extension;         // its extension, dot included, as the user wrote it
    // A looping animated picture in place of a video; it holds no sound, so a sound chosen for
    // it is left out (`settings.sound` is Mute) and the user told.
    AnimatedFormat animated = AnimatedFormat::None;
    bool soundLeftOut = false;
    OutputPictures outputPictures; // the output's codec, size and pictures, for its limits
    int repeats = 1;               // how often the output shows each picture at its codec's rate
    PlannedOutput planned;
    // The segment in pieces from its end, the output's first piece first; empty for a job in
    // one piece.
    QVector<PiecePlan> pieces;

    bool extractsSound() const {
        return settings.sound == SoundSource::Original || settings.sound == SoundSource::Reverse;
    }
    int64_t pictures() const { return extraction.frames; }
    // Forward, then backward, this many times, from the same images; 0: backward only.
    int boomerangLoops() const { return settings.boomerangLoops; }
    // The pictures the assembly reads: the segment's, or the boomerang's.
    int64_t assembledPictures() const { return boomerang_pictures(pictures(), boomerangLoops()); }
    // The sound is reversed before the assembly: for "Reverse Sound", and for a boomerang of
    // the video's own sound, which goes back with its pictures.
    bool reversesSound() const {
        return settings.sound == SoundSource::Reverse || (boomerangLoops() > 0 && extractsSound());
    }
    bool inPieces() const { return !pieces.isEmpty(); }
    int pieceCount() const { return inPieces() ? int(pieces.size()) : 1; }
    // What piece `piece` extracts: the whole segment for a job in one piece.
    const Extraction& extractionOf(int piece) const {
        return inPieces() ? pieces[piece].extraction : extraction;
    }
};
