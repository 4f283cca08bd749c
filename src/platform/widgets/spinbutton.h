#pragma once
// An up/down button pair; holding a half down repeats its click. Given a focus policy, it takes
// the focus and its Up and Down keys click the halves.

#include <QWidget>

class QToolButton;

class TSpinButton : public QWidget {
    Q_OBJECT
  public:
    explicit TSpinButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {17, 22}; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  signals:
    void OnUpClick();
    void OnDownClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};
