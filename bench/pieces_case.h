#pragma once
// A job in pieces: the same whole job through the program's own windows and job code in one
// piece and in pieces (the work folder limited, pieces asked for), back to back on the same
// input, for the time it costs and the work folder's peak; and how alike the two outputs are
// where the pieces meet.

#include "inputs.h"
#include "job_runner.h"

#include <QString>
#include <cstdint>
#include <optional>

struct PiecesCase {
    QString name;
    QString description; // of the input
    ClipRecipe clip;
    QString outputExtension;
    int64_t limitBytes = 0;       // the work folder's limit for the job in pieces
    bool againstOnePiece = false; // also the job in one piece
};

struct PiecesRun {
    JobResult job;
    int pieces = 1;
    QString loadBefore, loadAfter;
};

// Where the two outputs meet frame by frame: PSNR of the output in pieces against the output in
// one piece, both of the same encoder and settings, so that a dip shows a quality that changes
// where the pieces meet.
struct JoinQuality {
    bool measured = false;
    double mean = 0;
    double lowestAtJoins = 0;   // within the first second after each join
    double lowestElsewhere = 0; // every other frame
    int joins = 0;
};

struct PiecesCaseResult {
    PiecesCase piecesCase;
    bool ok = false;
    QString error;
    std::optional<PiecesRun> onePiece;
    PiecesRun inPieces;
    JoinQuality quality;
};

// Runs the case, printing as it goes.
PiecesCaseResult run_pieces_case(const PiecesCase& c);
