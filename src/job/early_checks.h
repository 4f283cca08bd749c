#pragma once
// The checks before a reverse job that look at files, disks and FFmpeg. Those that return a
// text return the message to show, empty when all is well.

#include "job/reverse_rules.h"
#include "job/space_rules.h"

#include <QString>

class TFFDecoder;
struct JobPlan;

// The replacement sound: a readable file in which FFmpeg finds sound, outside every work
// folder.
QString other_audio_problem(const QString& path);
// The output's folder exists and this user can write in it.
QString output_folder_problem(const QString& outputPath);
// FFmpeg knows a container for the output's name, and that container is one file.
QString output_format_problem(const QString& outputPath);

// Whether the output's name can be created in its folder: the message when its file system
// refuses it. A file of that name that is already there is left alone; a test file made under
// the name is removed at once.
QString output_name_problem(const QString& outputPath);

// Whether the two names are one file: the same text, the same device and inode, or, where the
// file system ignores letter case, names its folders list as one entry.
bool same_file(const QString& a, const QString& b);

// One picture from the middle of the segment encoded with the output option text `options`
// (which names the format), into memory: its size in bytes, 0 when it cannot be made.
int64_t encoded_frame_bytes(const QString& source, const Segment& segment, const QString& options);
// The same with the extraction's own options: one work image.
int64_t one_frame_bytes(const QString& source, const Segment& segment);
// What the disk space of a job depends on; the one-picture encode runs here.
SpaceInputs space_inputs(const JobPlan& plan);
// Plans how the job uses the disks (space_rules.h disk_plan, with the work folder's limit and
// whether pieces are asked for, work_place.h): in one piece, or cut into pieces. The message
// when not even the output and one piece fit on the work folder's disk or the output folder's;
// empty otherwise.
QString plan_disk_use(JobPlan& plan, const TFFDecoder& decoder, const QString& workFolder,
                      const QString& outputFolder);
