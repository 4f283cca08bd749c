/*
 * Makes only the checked radio button of a box reachable by Tab, giving the others click focus,
 * and applies this again whenever any of its direct radio buttons toggles.
 */
#include "app/keyboard.h"

#include <QRadioButton>

void tab_to_checked_choice(QWidget* box) {
    const QList<QRadioButton*> choices =
        box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const auto follow = [choices] {
        for (QRadioButton* choice : choices)
            choice->setFocusPolicy(choice->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* choice : choices)
        QObject::connect(choice, &QRadioButton::toggled, box, follow);
    follow();
}
