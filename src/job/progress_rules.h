#pragma once
// What the progress dialog says beside its bar: the percentage and the time left.

#include <QString>
#include <cstdint>
#include <optional>

// The time a stage still needs, in milliseconds, from the time it has run and the bar's
// percentage, on the pace so far. None until the estimate is steady: before the stage has run
// for 3 s and reached 5 %, and once it is at 100 %.
std::optional<int64_t> time_left_ms(int64_t elapsedMs, int percent);

// "about 1 min 20 s" and the like, rounded more coarsely as the time grows: "a few seconds"
// under 10 s, steps of 5 s under a minute, of 10 s under 10 minutes, whole minutes above.
QString duration_text(int64_t ms);

// The line under the bar: "42 %", then the time left when there is an estimate. In the last
// stage its time left is the job's; before it, it is the time left of that stage only, since
// how long the later stages take depends on the output's codec and size.
QString progress_line(int percent, std::optional<int64_t> leftMs, bool lastStage);
