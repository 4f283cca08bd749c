/*
 * Turns job events into JSON objects, each on one compact line ended by a newline, for --progress
 * json. Empty texts and absent numbers become JSON null rather than empty strings or zero. The
 * result name comes from a switch whose fall-through gives "skipped".
 */
#include "cli/cli_json_rules.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue text_or_null(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonValue number_or_null(std::optional<int64_t> value) {
    return value ? QJsonValue(qint64(*value)) : QJsonValue();
}

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString outcome_name(JobOutcome outcome) {
    switch (outcome) {
    case JobOutcome::Finished:
        return QStringLiteral("finished");
    case JobOutcome::Failed:
        return QStringLiteral("failed");
    case JobOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case JobOutcome::Skipped:
        // Skipped, and any value outside the enum, give "skipped".
        break;
    }
    return QStringLiteral("skipped");
}

} // namespace

QByteArray json_start(const QString& input, int job, int jobs, const QString& output,
                      std::optional<int> audioTrack) {
    // job and jobs are written as given; audio_track is null when no track is taken.
    return line({{"event", "start"},
                 {"input", input},
                 {"job", job},
                 {"jobs", jobs},
                 {"output", output},
                 {"audio_track", number_or_null(audioTrack)}});
}

QByteArray json_progress(const QString& input, const QString& stage, int percent,
                         std::optional<int64_t> leftMs) {
    std::optional<int64_t> seconds;
    // Rounds to the nearest second, with halves going up: 1499 ms gives 1 and 1500 ms gives 2.
    if (leftMs)
        seconds = (*leftMs + 500) / 1000;
    return line({{"event", "progress"},
                 {"input", input},
                 {"stage", stage},
                 {"percent", percent},
                 {"seconds_left", number_or_null(seconds)}});
}

QByteArray json_result(const QString& input, JobOutcome outcome, const QString& output,
                       const QString& message, const QString& log, std::optional<int> audioTrack) {
    // output, message and log are each null when empty, so a finished job has null message and log
    // when none are passed.
    return line({{"event", "result"},
                 {"input", input},
                 {"result", outcome_name(outcome)},
                 {"output", text_or_null(output)},
                 {"message", text_or_null(message)},
                 {"log", text_or_null(log)},
                 {"audio_track", number_or_null(audioTrack)}});
}
