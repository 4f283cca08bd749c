#pragma once
// The Reverse command's own refusals: caption "Error", the error icon.

#include "platform/widgets/dialogs.h"

inline void error_box(QWidget* owner, const QString& text) {
    DialogService::instance().message(owner, "Error", text, MessageIcon::Error);
}
