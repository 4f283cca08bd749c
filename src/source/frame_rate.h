#pragma once
// The one frame rate of a job on the loaded source (see job_frame_rate).

#include "platform/ffmpeg/ffdecoder.h"
#include "source/loading_rules.h"

inline FrameRate job_frame_rate(const TVideoStreamInfo& video) {
    return job_frame_rate({video.FrameRateNum, video.FrameRateDen},
                          {video.BaseRateNum, video.BaseRateDen});
}
