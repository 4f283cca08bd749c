#pragma once
// A label holding a file's path. Its text is always the whole path; what does not fit before
// the label's right edge is left out in the middle, and the whole path is its tooltip
// and its description for screen readers.

#include <QLabel>

class TPathLabel : public QLabel {
    Q_OBJECT
  public:
    // `rightEdge`: where the label must end, in its parent's coordinates.
    TPathLabel(const QString& text, int rightEdge, QWidget* parent);

    // Shows `path` and sizes the label to it, up to the right edge.
    void SetPath(const QString& path);
    // The text as drawn.
    QString ShownText() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int rightEdge_;
};
