/*
 * Builds FFmpeg argument lists that replay a job's segment with seeking before the input and the
 * job's own output options, either unchanged for a forward transcode or with reverse and areverse
 * appended to the video and audio filter chains.
 */
#include "comparison.h"

namespace {

QStringList segment_input(const ComparisonInput& in) {
    return {"-ss", in.segmentStart, "-i", in.source, "-t", in.segmentLength};
}

// Appends `filter` to the chain of `option` ("-vf"/"-af"), adding the option when the
// assembly had none.
void add_filter(QStringList& options, const QString& option, const QString& filter) {
    const qsizetype at = options.indexOf(option);
    // Only the first occurrence is extended, e.g. {"-vf", "scale=640:-2"} becomes {"-vf",
    // "scale=640:-2,reverse"}; an option that is the last word, with no value, gets a new pair
    // appended.
    if (at >= 0 && at + 1 < options.size())
        options[at + 1] += "," + filter;
    else
        options << option << filter;
}

} // namespace

QStringList forward_args(const ComparisonInput& in, const QString& output) {
    return segment_input(in) + in.outputOptions + QStringList{output};
}

QStringList one_command_args(const ComparisonInput& in, const QString& output) {
    QStringList options = in.outputOptions;
    add_filter(options, "-vf", "reverse");
    add_filter(options, "-af", "areverse");
    return segment_input(in) + options + QStringList{output};
}
