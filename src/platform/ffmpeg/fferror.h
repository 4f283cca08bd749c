#pragma once
// FFmpeg's own description of one of its error codes.

#include <QString>

extern "C" {
#include <libavutil/error.h>
}

inline QString av_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}
