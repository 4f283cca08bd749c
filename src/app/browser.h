#pragma once
// Opening a page in the desktop's web browser, telling the user when it cannot be shown.

#include <QString>
#include <QUrl>

class QWidget;

// Runs `xdg-open` with `page` and waits for it in the event loop, not blocking the window. When
// it cannot start or ends with an error, a message owned by `owner` gives `failure` and the
// reason. Without `xdg-open` the toolkit's own ways are tried. The opener is left running when
// the program ends first, so a browser it started stays open.
void open_in_browser(QWidget* owner, const QUrl& page, const QString& failure);
