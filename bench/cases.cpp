/*
 * Defines every benchmark case as data: clip recipes (length, size, frame rate, encoder arguments)
 * paired with an output extension, and for pieces cases a work-folder limit and a flag. Recipes
 * with the same file name share one cached input, since inputs are reused by name. case_names
 * lists the three measurements main runs itself first, then job, command-line and pieces cases in
 * the order their functions return them, which is the order main runs them in.
 */
#include "cases.h"

namespace {

const QString kH264 = "-c:v libx264 -preset fast -pix_fmt yuv420p";
// Inputs made quickly where making them would take longer than the measurement.
const QString kH264Quick = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p";
const QString kAac = "-c:a aac -b:a 160k -ac 2";
// Shared by the 3min-1080p job case and the command-line case, so both use the same cached file.
const ClipRecipe k3min1080p{"3min-1080p.mp4", 180, 1920, 1080, 30, kH264, kAac};

} // namespace

QVector<JobCase> job_cases() {
    return {
        {"20s-360p-avi",
         "20 s, 640x360, 30 fps, MPEG-4 part 2 in AVI, stereo MP3; output .avi",
         {"20s-360p.avi", 20, 640, 360, 30, "-c:v mpeg4 -q:v 4", "-c:a libmp3lame -b:a 160k -ac 2"},
         ".avi",
         3},
        {"20s-1080p",
         "20 s, 1920x1080, 30 fps, H.264, stereo AAC; output .mp4",
         {"20s-1080p.mp4", 20, 1920, 1080, 30, kH264, kAac},
         ".mp4",
         3},
        {"3min-1080p", "3 min, 1920x1080, 30 fps, H.264, stereo AAC; output .mp4", k3min1080p,
         ".mp4"},
    };
}

QVector<CliCase> cli_cases() {
    return {{"cli-3min-1080p",
             "the 3-minute 1080p input of 3min-1080p; output .mp4, \"Reverse Sound\"", k3min1080p,
             ".mp4"}};
}

QVector<PiecesCase> pieces_cases() {
    // A decimal gigabyte, 10^9 bytes, matching the "1 GB" in the descriptions.
    constexpr int64_t kGigabyte = 1'000'000'000;
    return {{"pieces-5min-1080p",
             "5 min, 1920x1080, 30 fps, H.264, stereo AAC; output .mp4, \"Reverse Sound\"; in "
             "one piece, then in pieces with the work folder limited to 1 GB",
             {"5min-1080p.mp4", 300, 1920, 1080, 30, kH264, kAac},
             ".mp4",
             kGigabyte,
             true},
            // What a loaded machine with two cores runs in minutes: the same comparison over
            // 1 min, the limit at a fifth of its pictures' room.
            {"pieces-1min-1080p",
             "1 min, 1920x1080, 30 fps, H.264, stereo AAC; output .mp4, \"Reverse Sound\"; in "
             "one piece, then in pieces with the work folder limited to 250 MB",
             {"1min-1080p.mp4", 60, 1920, 1080, 30, kH264Quick, kAac},
             ".mp4",
             250'000'000,
             true},
            // Grain as a phone's 4K clip has it: about 3 MB a work image, 95 MB a second.
            {"pieces-15s-4k",
             "15 s, 3840x2160, 30 fps, heavy grain, H.264, stereo AAC; output .mp4, \"Reverse "
             "Sound\"; in pieces with the work folder limited to 1 GB",
             {"15s-4k-grain.mp4", 15, 3840, 2160, 30, kH264Quick, kAac, 20},
             ".mp4",
             kGigabyte,
             false}};
}

ClipRecipe scrub_clip() {
    // The minimum key-frame interval equals the maximum and scene-cut detection is off, so key
    // frames fall exactly at frames 0, 250, 500 and 750 of the 900 frames that 30 s at 30 fps
    // make.
    return {"scrub-1080p-gop250.mp4",
            30,
            1920,
            1080,
            30,
            kH264 + " -g 250 -keyint_min 250 -sc_threshold 0",
            kAac};
}

QStringList case_names() {
    // These three have no case struct and are measured by main directly; listed first, they run
    // first.
    QStringList names{"rename", "audio", "scrub"};
    for (const JobCase& c : job_cases())
        names << c.name;
    for (const CliCase& c : cli_cases())
        names << c.name;
    for (const PiecesCase& c : pieces_cases())
        names << c.name;
    return names;
}
