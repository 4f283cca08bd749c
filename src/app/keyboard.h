#pragma once
// How the main window is used from the keyboard, beyond what the toolkit does.

class QWidget;

// Tab stops at the checked choice of the box's radio buttons only; the arrow keys move the
// choice within the box.
void tab_to_checked_choice(QWidget* box);
