#pragma once
// The window's controls set from the command line's options, for the video just loaded, as a
// user would set them: radio buttons, check boxes, number fields, the sliders, the crop area
// drawn in the crop dialog.

#include "cli/commandline.h"

class Tmain;
class Tsetcrop;

// Empty when every option was set; otherwise why one cannot be used with this video.
QString set_controls(Tmain& main, Tsetcrop& setcrop, const ReverseRequest& request,
                     const QString& input);
