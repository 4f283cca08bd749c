#include "app/p_main.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TPicture::TPicture(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Enter or Space opens the frame as a click does.
    setFocusPolicy(Qt::StrongFocus);
}

QPixmap& TPicture::Canvas() {
    // The canvas takes the control's size, also before the control is first shown.
    if (canvas_.size() != size()) {
        canvas_ = QPixmap(size());
        canvas_.fill(Qt::black);
    }
    return canvas_;
}

void TPicture::FillBlack() {
    Canvas().fill(Qt::black);
    update();
}

void TPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), Canvas());
    if (hasFocus()) {
        // The toolkit's focus frame hardly shows on a dark picture.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void TPicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit OnClick();
}

void TPicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit OnClick();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
