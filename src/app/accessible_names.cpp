// What screen readers are told of the main window's controls: a name for every control whose
// caption does not say what it is, and descriptions that follow the cut's ends.
#include "app/p_main.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"
#include "platform/widgets/spinedit.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

// The previews are pictures (a click or Enter shows them at full size), not plain areas.
QAccessibleInterface* preview_interface(const QString& className, QObject* object) {
    if (className == QLatin1String("TPicture") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

void name(QWidget* widget, const QString& text, const QString& description = QString()) {
    widget->setAccessibleName(text);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

void name_steps(TSpinButton* steps, const QString& text, const QString& up, const QString& down) {
    name(steps, text, "Up and Down move it one frame");
    name(steps->UpButton(), up);
    name(steps->DownButton(), down);
}

void name_field(TSpinEdit* field, const QString& text) {
    name(field, text);
    name(field->Edit(), text);
    name(field->Buttons(), text);
    name(field->Buttons()->UpButton(), text + ": one more");
    name(field->Buttons()->DownButton(), text + ": one less");
}

void name_slider(TRxSlider* slider, const QString& text) {
    name(slider, text);
    name(slider->findChild<QSlider*>(), text);
}

} // namespace

void Tmain::nameControls() {
    static const bool installed = [] {
        QAccessible::installFactory(preview_interface);
        return true;
    }();
    Q_UNUSED(installed);

    // The path is the label's description, whole, however much of it is shown.
    name(label_fromvideo, "Source video file");
    name(Image_start, "Start preview");
    name(image_end, "End preview");
    name_steps(SpinButton1, "Start frame step", "Next start frame", "Previous start frame");
    name_steps(SpinButton2, "End frame step", "Next end frame", "Previous end frame");
    name(split_group, "Cut");
    name_slider(split_begin, "Start of the cut");
    name_slider(split_end, "End of the cut");
    name(split_position_back, "Whole video");
    name(split_position_front, "Chosen segment");
    name(edit_otheraudio, "Other audio file");
    name(bt_otheraudio, "Choose the other audio file");
    name_field(spin_volume, "Volume in per cent");
    name_field(EdCustomWidth2, "Custom width");
    name_field(EdCustomHeight2, "Custom height");
    name_field(spin_tempo, "Sound tempo in per cent");
    name_field(spin_motion, "Motion speed in per cent");
    name(label_crop, "Cropping area");
    name(BitBtn1, "Reverse");
    describeEnds();
}

// Each end's preview, slider and step buttons are described by what its labels show.
void Tmain::describeEnds() {
    const QString start = Label_begintime->text() + ", " + label_beginframe->text();
    const QString end = Label_endtime->text() + ", " + label_endframe->text();
    const QString click = ". Enter shows it at full size";
    Image_start->setAccessibleDescription("Start preview: " + start + click);
    image_end->setAccessibleDescription("End preview: " + end + click);
    for (QWidget* w : {static_cast<QWidget*>(split_begin), split_begin->findChild<QWidget*>()})
        w->setAccessibleDescription(start);
    for (QWidget* w : {static_cast<QWidget*>(split_end), split_end->findChild<QWidget*>()})
        w->setAccessibleDescription(end);
}
