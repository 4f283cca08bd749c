#pragma once
// A job's plan from the loaded source and the settings: what the Reverse command reads from
// the window, and what a job without a window gives it.

#include "job/job_plan.h"

class TFFDecoder;

// The plan of reversing `segment` of the source `decoder` holds open with `settings` (whose
// paths name the source, the output and any other audio file). The source's files are read
// here: its identity, where the extraction may seek, the other audio file's streams.
JobPlan plan_of(const TFFDecoder& decoder, const AssemblySettings& settings,
                const Segment& segment);
// Cuts the plan's segment into pieces of `pieceFrames` pictures from its end (piece_rules.h),
// each with where its extraction may seek in the source; one piece, and no pieces in the plan,
// when the segment is no longer.
void cut_into_pieces(JobPlan& plan, const TFFDecoder& decoder, int64_t pieceFrames);
