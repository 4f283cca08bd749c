/*
 * Wraps a QSlider in a widget that keeps its own range, value and increment. Every change passes
 * through store, which sets the QSlider with its signals blocked and raises OnChange only when
 * value_ really changes. User moves come back through valueChanged and are snapped to whole
 * increments away from the current value before being stored.
 */
#include "platform/widgets/rxslider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

TRxSlider::TRxSlider(QWidget* parent)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_);
    setFocusProxy(slider_);
    slider_->setRange(min_, max_);
    slider_->setValue(value_);
    slider_->setSingleStep(increment_);
    slider_->setPageStep(10);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // A drag can land anywhere; keep the user's changes whole steps away from the value.
        const double steps = std::nearbyint(double(v - value_) / increment_);
        const double snapped = double(value_) + steps * increment_;
        store(int(std::clamp(snapped, double(min_), double(max_))));
    });
}

void TRxSlider::SetMinValue(int v) {
    if (v >= max_)
        return;
    min_ = v;
    {
        // Blocked so that the QSlider moving its own value into the new range does not run the
        // snapping lambda against the old value_; store then settles the value.
        const QSignalBlocker blocker(slider_);
        slider_->setMinimum(min_);
    }
    store(std::clamp(value_, min_, max_));
}

void TRxSlider::SetMaxValue(int v) {
    if (v <= min_)
        return;
    max_ = v;
    {
        const QSignalBlocker blocker(slider_);
        slider_->setMaximum(max_);
    }
    store(std::clamp(value_, min_, max_));
}

void TRxSlider::SetValue(int v) {
    store(std::clamp(v, min_, max_));
}

void TRxSlider::SetIncrement(int v) {
    if (v < 1)
        return;
    increment_ = v;
    // The QSlider's single step is what arrow keys move by, so it follows the increment.
    slider_->setSingleStep(v);
}

int TRxSlider::PageStep() const {
    return slider_->pageStep();
}

void TRxSlider::SetPageStep(int v) {
    slider_->setPageStep(std::max(v, 1));
}

bool TRxSlider::Dragging() const {
    return slider_->isSliderDown();
}

void TRxSlider::store(int v) {
    {
        const QSignalBlocker blocker(slider_);
        // Set even when the value is unchanged, so a user move that snapped back or was clamped
        // puts the thumb back on the stored value.
        slider_->setValue(v);
    }
    if (v == value_)
        return;
    value_ = v;
    emit OnChange();
}

#include "moc_rxslider.cpp"
