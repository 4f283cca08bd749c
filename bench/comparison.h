#pragma once
// The two runs a job is compared with, built from what the job itself ran: the same
// source and segment, the same output option text as the job's assembly, as a user would
// type them (without the arguments the program's transcoding component adds of its own).
//   forward: the segment transcoded as it is (one decode, one encode);
//   one command: FFmpeg's own reverse and areverse filters added to the same options.

#include <QString>
#include <QStringList>

struct ComparisonInput {
    QString source;
    QString segmentStart, segmentLength; // "-ss" and "-t" values of the extraction
    QStringList outputOptions;           // the assembly's
};

QStringList forward_args(const ComparisonInput& in, const QString& output);
QStringList one_command_args(const ComparisonInput& in, const QString& output);
