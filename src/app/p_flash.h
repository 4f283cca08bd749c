#pragma once
// The splash window shown while the program starts.

#include <QWidget>

class Tflash : public QWidget {
    Q_OBJECT
  public:
    Tflash();
    // Shows the splash and returns once it is on the screen, painted: a window manager puts a
    // new window on the screen some time after it is shown, and what is painted before that
    // is lost. Waits at most `timeoutMs` for the window manager.
    void ShowPainted(int timeoutMs = 2000);
};

// The product artwork: a large arrow pointing left on a purple ground, 400 x 219.
QPixmap splash_picture();
