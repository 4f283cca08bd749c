/*
 * Stacks two auto-repeating arrow buttons that share the widget's height, and connects their
 * clicks to this widget's OnUpClick and OnDownClick. The halves never take focus, so the widget
 * keeps it; Up and Down keys click the halves, the same path as the mouse. While focused, the
 * layout leaves a margin in which paintEvent draws a highlight frame.
 */
#include "platform/widgets/spinbutton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A held half clicks once, waits 400 ms, then clicks again every 60 ms until released.
constexpr int repeat_delay_ms = 400;
constexpr int repeat_interval_ms = 60;
constexpr int focus_frame = 2; // room around the halves for the focus frame

QToolButton* make_half(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(repeat_delay_ms);
    button->setAutoRepeatInterval(repeat_interval_ms);
    button->setFocusPolicy(Qt::NoFocus);
    // Both halves share whatever height the pair is given, however small.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

} // namespace

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent), up_(make_half(Qt::UpArrow, this)), down_(make_half(Qt::DownArrow, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &TSpinButton::OnUpClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::OnDownClick);
}

void TSpinButton::keyPressEvent(QKeyEvent* event) {
    // A held key repeats at the keyboard's own rate.
    if (event->key() == Qt::Key_Up)
        up_->click();
    else if (event->key() == Qt::Key_Down)
        down_->click();
    else
        QWidget::keyPressEvent(event);
}

void TSpinButton::focusInEvent(QFocusEvent* event) {
    // The margin shrinks the halves so the focus frame drawn in paintEvent is not covered by them.
    layout()->setContentsMargins(focus_frame, focus_frame, focus_frame, focus_frame);
    QWidget::focusInEvent(event);
}

void TSpinButton::focusOutEvent(QFocusEvent* event) {
    layout()->setContentsMargins(0, 0, 0, 0);
    QWidget::focusOutEvent(event);
}

void TSpinButton::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), focus_frame));
    // Inset by 1 so that the 2-pixel pen's line lies within the margin left around the halves.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

#include "moc_spinbutton.cpp"
