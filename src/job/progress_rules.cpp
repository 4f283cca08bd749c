#include "job/progress_rules.h"

#include <cmath>

std::optional<int64_t> time_left_ms(int64_t elapsedMs, int percent) {
    if (elapsedMs < 3000 || percent < 5 || percent >= 100)
        return std::nullopt;
    return std::llround(double(elapsedMs) * (100 - percent) / percent);
}

QString duration_text(int64_t ms) {
    const int64_t seconds = (ms + 500) / 1000;
    if (seconds < 10)
        return "a few seconds";
    if (const int64_t fives = (seconds + 2) / 5 * 5; fives < 60)
        return QString("about %1 s").arg(fives);
    if (seconds < 600) {
        const int64_t tens = (seconds + 5) / 10 * 10;
        return tens % 60 == 0 ? QString("about %1 min").arg(tens / 60)
                              : QString("about %1 min %2 s").arg(tens / 60).arg(tens % 60);
    }
    const int64_t minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QString("about %1 min").arg(minutes);
    return minutes % 60 == 0 ? QString("about %1 h").arg(minutes / 60)
                             : QString("about %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString progress_line(int percent, std::optional<int64_t> leftMs, bool lastStage) {
    QString line = QString("%1 %").arg(percent);
    if (leftMs)
        line +=
            QString(", %1 left%2").arg(duration_text(*leftMs), lastStage ? "" : " in this step");
    return line;
}
