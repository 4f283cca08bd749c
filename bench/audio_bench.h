#pragma once
// The sound reversal's throughput against the floor of reading and writing the same WAV
// once, in order, with libsndfile, the file's own 16-bit samples and the reversal's block
// size.

#include <QString>
#include <QVector>
#include <cstdint>

struct AudioBenchResult {
    bool ok = false;
    QString error;
    int64_t bytes = 0;                    // size of the input WAV
    QVector<double> reverseSeconds;       // every run
    QVector<double> copySeconds;          // every run
    double reverseMBps = 0, copyMBps = 0; // from the median runs
};

AudioBenchResult run_audio_bench(const QString& wav, int rounds);
