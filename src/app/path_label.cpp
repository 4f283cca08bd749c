/*
 * Keeps the whole path as the label's text but paints a middle-elided copy fitted to the contents
 * width; sizeHint caps the width at the right edge, so SetPath's adjustSize never grows the label
 * past it.
 */
#include "app/path_label.h"

#include <QPainter>
#include <QStyle>

TPathLabel::TPathLabel(const QString& text, int rightEdge, QWidget* parent)
    : QLabel(text, parent), rightEdge_(rightEdge) {
    setTextFormat(Qt::PlainText);
}

void TPathLabel::SetPath(const QString& path) {
    setText(path);
    setToolTip(path);
    setAccessibleDescription(path);
    adjustSize();
}

QString TPathLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TPathLabel::sizeHint() const {
    const QSize whole = QLabel::sizeHint();
    // With rightEdge_ 400 and x() 120 the width is at most 280; a label placed past the edge gets
    // 0 rather than a negative width.
    return {std::min(whole.width(), std::max(0, rightEdge_ - x())), whole.height()};
}

void TPathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}
