/*
 * Draws the splash artwork in code and shows it in a frameless splash window of the same size, 400
 * x 219. ShowPainted lets the event loop run until the window manager exposes the window, then
 * paints it at once.
 */
#include "app/p_flash.h"

#include "common/program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>
#include <QWindow>

QPixmap splash_picture() {
    QPixmap picture(400, 219);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top left corner to the bottom right, from the lighter
    // purple to the darker one.
    QLinearGradient ground(0, 0, 400, 219);
    ground.setColorAt(0, QColor(0x5b, 0x21, 0x8f));
    ground.setColorAt(1, QColor(0x2e, 0x0b, 0x52));
    p.fillRect(picture.rect(), ground);

    QPainterPath arrow;
    // The tip is at (40, 100); the head reaches x 150 and spans y 30 to 170; the shaft runs on to
    // x 360 between y 72 and 128.
    arrow.moveTo(40, 100);
    arrow.lineTo(150, 30);
    arrow.lineTo(150, 72);
    arrow.lineTo(360, 72);
    arrow.lineTo(360, 128);
    arrow.lineTo(150, 128);
    arrow.lineTo(150, 170);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 160), 3));
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawPath(arrow);

    QFont title("Sans Serif", 20, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title is right-aligned in the strip below the arrow, 8 pixels from the right edge.
    p.drawText(QRect(0, 176, 392, 40), Qt::AlignRight | Qt::AlignVCenter, APP_TITLE);
    return picture;
}

Tflash::Tflash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(400, 219);
    auto* flash = new QLabel(this);
    flash->setObjectName("flash");
    flash->setPixmap(splash_picture());
    flash->setGeometry(0, 0, 400, 219);
}

void Tflash::ShowPainted(int timeoutMs) {
    show();
    QElapsedTimer waited;
    waited.start();
    // The loop runs events and sleeps 5 ms at a time; once timeoutMs has passed it stops waiting
    // and paints anyway.
    while (!windowHandle()->isExposed() && waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // repaint paints at once rather than scheduling a paint, and the following processEvents
    // delivers what is still queued before startup goes on.
    repaint();
    QCoreApplication::processEvents();
}
