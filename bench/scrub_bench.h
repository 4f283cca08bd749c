#pragma once
// The latency of the previews on a loaded Tmain, through its real sliders and step buttons:
// from a change to the exact frame drawn (the frame the job writes first for the start, last
// for the end), the drag of a thumb at 30 positions a second, and the longest time the
// window's event loop was kept from running meanwhile.

#include <QString>
#include <QVector>

// Seconds from each change to its exact frame drawn; changes whose preview never showed the
// exact frame are only counted.
struct ScrubSeries {
    QVector<double> seconds;
    int missed = 0;
};

struct ScrubBenchResult {
    bool ok = false;
    QString error;
    int frames = 0;          // the sliders' range
    ScrubSeries random;      // split_end set to random positions
    ScrubSeries stepAhead;   // SpinButton1's up button, one frame at a time
    ScrubSeries stepBack;    // its down button
    ScrubSeries stepBackRun; // its down button 30 times in a row, from a search's picture
    QVector<double> drag;    // per drag position: from its moment to its handler having returned
    int dragSteps = 0;       // positions the drag went through
    ScrubSeries dragRest;    // from the thumb's stop (held still, then let go) to the exact frame
    double longestBlock = 0; // seconds: the longest the event loop did not run, over the case
    int randomIndexed = 0;   // of `random`, the jumps answered from the file's index
    // The index of the clip loaded anew, the previews left alone: what it holds once it has
    // nothing more to do, and how long that took, wall and processor time.
    bool indexFull = false; // it had nothing more to do
    int indexPictures = 0;
    qint64 indexBytes = 0;
    double indexSeconds = 0, indexCpuSeconds = 0;
    ScrubSeries randomIndexFull; // then split_end set to random positions
};

ScrubBenchResult run_scrub_bench(const QString& clip, int randomSteps);

// "median 25.1 ms, worst 59.7 ms" and, when some missed, "; 3 of 50 never exact".
QString scrub_summary(const ScrubSeries& s);
QString drag_summary(const ScrubBenchResult& r);
QString block_summary(const ScrubBenchResult& r);
// "900 pictures, 13.6 MB, full 9.8 s after loading (processor time 14.1 s)".
QString index_summary(const ScrubBenchResult& r);
