#pragma once
// Rules of the checks the Reverse command makes before any work starts.

#include "job/reverse_rules.h"
#include "settings/output_rules.h"

#include <QByteArray>

#include <QString>
#include <vector>

// True when the extraction would get no time at all: its length option is written in whole
// milliseconds, so a segment shorter than one millisecond is as empty as one that ends
// before it starts.
bool segment_is_empty(const Segment& s);

// The crop rectangle as the crop dialog holds it: right and bottom are its last column and row.
struct CropEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// True when the rectangle lies within a frame of `width` x `height` pixels.
bool crop_inside_frame(const CropEdges& crop, int width, int height);
// The message when the crop filter's rectangle `cut` (the crop area `area` at the size the
// output's format takes) holds no pixel or reaches past a picture of `width` x `height`; empty
// when it lies inside.
QString crop_cut_problem(const CropCut& cut, const CropEdges& area, int width, int height);

// The entry of a folder's listing that `name` leads to: the name itself when the folder lists
// it, else the one entry that differs from it only in letter case (a file system that ignores
// case finds a file under any case of its name). Empty when there is none, or more than one.
QByteArray listed_entry(const QByteArray& name, const std::vector<QByteArray>& entries);

// Whether creating a file failed with `error` because its file system does not take the name
// (characters FAT or NTFS refuse, a name too long), not because of the folder or the disk.
bool name_refused(int error);
