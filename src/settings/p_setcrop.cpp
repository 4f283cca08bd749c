/*
 * A crop dialog that shows one frame in a TImageEnView and keeps four text fields (left, top,
 * width, height) in step with its selection in both directions. Dragging fires SelectionChanging,
 * which writes the fields. Editing a field calls SelectRect with the other three values taken from
 * the view. The fields stay disabled until the view has a selection. One event filter drops the
 * keys number_field_discards rejects and normalises a field's text when focus leaves it. The
 * caller reads the result from ImageEnView1's selection after exec returns.
 */
#include "settings/p_setcrop.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "platform/widgets/dialogs.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/imageenview.h"
#include "platform/widgets/spinedit.h"

namespace {

// The fixed client size; every geometry below is placed by hand within these bounds.
constexpr int client_width = 625;
constexpr int client_height = 505;
constexpr int margin = 8;

// Clamps a 64-bit coordinate into int range, so a value such as INT_MAX + 1 reaches SelectRect as
// INT_MAX instead of wrapping.
int to_int(qint64 v) {
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Empty, not a number or zero: the field takes `fallback`.
void normalise(QLineEdit* field, const QString& fallback) {
    bool ok = false;
    // The text is trimmed before parsing, so surrounding spaces do not count as invalid.
    const int v = field->text().trimmed().toInt(&ok);
    if (!ok || v == 0)
        field->setText(fallback);
}

} // namespace

Tsetcrop::Tsetcrop(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("Use Your Mouse to Select the Cropping Area"), this)),
      ImageEnView1(new TImageEnView(this)),
      group_number(new QGroupBox(QStringLiteral("Cropping Area "), this)),
      Label4(new QLabel(QStringLiteral("Horizontal position"), group_number)),
      ed_hp(new QLineEdit(group_number)),
      Label5(new QLabel(QStringLiteral("Vertical position"), group_number)),
      ed_vp(new QLineEdit(group_number)), Label2(new QLabel(QStringLiteral("Width"), group_number)),
      ed_w(new QLineEdit(group_number)), Label3(new QLabel(QStringLiteral("Height"), group_number)),
      ed_h(new QLineEdit(group_number)), Button1(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(window_title(QString()));
    setFont(program_font());
    setFixedSize(client_width, client_height);

    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->move(margin, margin);
    Label1->adjustSize();

    ImageEnView1->setGeometry(margin, 28, 608, 361);

    group_number->setGeometry(margin, 394, 608, 76);
    auto* grid = new QGridLayout(group_number);
    grid->setContentsMargins(margin, 4, margin, 6);
    grid->setVerticalSpacing(2);
    const QList<QPair<QLabel*, QLineEdit*>> pairs{
        {Label4, ed_hp}, {Label5, ed_vp}, {Label2, ed_w}, {Label3, ed_h}};
    // Each column puts a label above its field. Both start disabled until
    // ImageEnView1SelectionChange sees a selection.
    for (int column = 0; column < int(pairs.size()); ++column) {
        auto [label, field] = pairs[column];
        grid->addWidget(label, 0, column);
        grid->addWidget(field, 1, column);
        grid->setColumnStretch(column, 1);
        label->setBuddy(field);
        label->setEnabled(false);
        field->setEnabled(false);
        field->setAcceptDrops(false);
        // One filter on the dialog serves all four fields; eventFilter tells them apart by
        // pointer.
        field->installEventFilter(this);
    }

    Button1->setGeometry(client_width - margin - 80, 474, 80, 25);
    group_number->setAccessibleName(QStringLiteral("Cropping Area"));
    ImageEnView1->setAccessibleName(QStringLiteral("Frame to crop"));
    ImageEnView1->setAccessibleDescription(
        QStringLiteral("Drag a rectangle, or press Space to select the whole frame and then "
                       "type its position and size"));

    connect(ImageEnView1, &TImageEnView::OnSelectionChanging, this,
            &Tsetcrop::ImageEnView1SelectionChanging);
    connect(ImageEnView1, &TImageEnView::OnSelectionChange, this,
            &Tsetcrop::ImageEnView1SelectionChange);
    connect(ed_hp, &QLineEdit::textChanged, this, &Tsetcrop::ed_hpChange);
    connect(ed_vp, &QLineEdit::textChanged, this, &Tsetcrop::ed_vpChange);
    connect(ed_w, &QLineEdit::textChanged, this, &Tsetcrop::ed_wChange);
    connect(ed_h, &QLineEdit::textChanged, this, &Tsetcrop::ed_hChange);
    connect(Button1, &QPushButton::clicked, this, &Tsetcrop::Button1Click);
}

void Tsetcrop::ImageEnView1SelectionChanging() {
    const TImageEnView* v = ImageEnView1;
    ed_hp->setText(QString::number(v->SelectionLeft()));
    ed_vp->setText(QString::number(v->SelectionTop()));
    // The size is the difference of the edges: left 10 and right 110 give a width of 100. These
    // writes fire textChanged, so the ed_*Change handlers run as well.
    ed_w->setText(QString::number(v->SelectionRight() - v->SelectionLeft()));
    ed_h->setText(QString::number(v->SelectionBottom() - v->SelectionTop()));
}

void Tsetcrop::ImageEnView1SelectionChange() {
    // A right and a bottom edge that are both 0 are read as no selection.
    const bool selected =
        ImageEnView1->SelectionRight() != 0 || ImageEnView1->SelectionBottom() != 0;
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(ed_hp),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(ed_vp),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(ed_w),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(ed_h)})
        w->setEnabled(selected);
}

bool Tsetcrop::active(const QLineEdit* field) const {
    // A disabled or blank field is ignored, so clearing a field while typing raises no error.
    return field->isEnabled() && !field->text().trimmed().isEmpty();
}

// Writes the parsed value and returns true. For a text that is not an integer it shows an error
// and returns false, which stops the calling handler.
bool Tsetcrop::number(const QLineEdit* field, int& value) {
    bool ok = false;
    value = field->text().trimmed().toInt(&ok);
    if (!ok)
        DialogService::instance().message(
            this, QString(), QStringLiteral("'%1' is not a valid integer value").arg(field->text()),
            MessageIcon::Error);
    return ok;
}

void Tsetcrop::select(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    // SelectionBase is set to iesbBitmap before every SelectRect call.
    ImageEnView1->SelectionBase = TSelectionBase::iesbBitmap;
    ImageEnView1->SelectRect(to_int(x1), to_int(y1), to_int(x2), to_int(y2));
}

void Tsetcrop::ed_hpChange() {
    int left = 0;
    if (!active(ed_hp) || !number(ed_hp, left))
        return;
    const TImageEnView* v = ImageEnView1;
    // The view's right and bottom edges are passed one higher. They are widened to 64 bits first,
    // so INT_MAX + 1 does not overflow before to_int clamps it.
    select(left, v->SelectionTop(), qint64(v->SelectionRight()) + 1,
           qint64(v->SelectionBottom()) + 1);
}

void Tsetcrop::ed_vpChange() {
    int top = 0;
    if (!active(ed_vp) || !number(ed_vp, top))
        return;
    const TImageEnView* v = ImageEnView1;
    select(v->SelectionLeft(), top, qint64(v->SelectionRight()) + 1,
           qint64(v->SelectionBottom()) + 1);
}

void Tsetcrop::ed_wChange() {
    int left = 0, top = 0, width = 0;
    // A width change also parses the position fields, so an invalid one shows its own error. The
    // right edge is then computed from the view's left edge: left 10 and width 100 give x2 = 111.
    if (!active(ed_w) || !number(ed_hp, left) || !number(ed_vp, top) || !number(ed_w, width))
        return;
    const TImageEnView* v = ImageEnView1;
    select(left, top, qint64(v->SelectionLeft()) + width + 1, qint64(v->SelectionBottom()) + 1);
}

void Tsetcrop::ed_hChange() {
    int left = 0, top = 0, height = 0;
    if (!active(ed_h) || !number(ed_hp, left) || !number(ed_vp, top) || !number(ed_h, height))
        return;
    const TImageEnView* v = ImageEnView1;
    // As with width, the bottom edge is the view's top edge plus the typed height plus 1.
    select(left, top, qint64(v->SelectionRight()) + 1, qint64(v->SelectionTop()) + height + 1);
}

void Tsetcrop::ed_hpExit() {
    // When a position field is left empty, non-numeric or zero it becomes 0. A width or height
    // field becomes 1.
    normalise(ed_hp, QStringLiteral("0"));
}
void Tsetcrop::ed_vpExit() {
    normalise(ed_vp, QStringLiteral("0"));
}
void Tsetcrop::ed_wExit() {
    normalise(ed_w, QStringLiteral("1"));
}
void Tsetcrop::ed_hExit() {
    normalise(ed_h, QStringLiteral("1"));
}

bool Tsetcrop::ed_KeyPress(const QEvent& event) const {
    // True means number_field_discards rejects the event, and eventFilter swallows it.
    return number_field_discards(event);
}

void Tsetcrop::Button1Click() {
    // Only closes the dialog; the selection stays in ImageEnView1 for the caller to read.
    close();
}

bool Tsetcrop::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects go to the base filter unchanged.
    if (watched != ed_hp && watched != ed_vp && watched != ed_w && watched != ed_h)
        return QDialog::eventFilter(watched, event);
    if (ed_KeyPress(*event))
        return true;
    if (field_left(*event)) {
        if (watched == ed_hp)
            ed_hpExit();
        else if (watched == ed_vp)
            ed_vpExit();
        else if (watched == ed_w)
            ed_wExit();
        else
            ed_hExit();
    }
    // Returning false lets the field still handle the event after its text has been normalised.
    return false;
}

void Tsetcrop::showEvent(QShowEvent* event) {
    // The dialog is centred on its screen's available area only on the first show, and only once a
    // screen is known. Later shows keep wherever the user moved it.
    if (!centred_ && screen() != nullptr) {
        centred_ = true;
        move(screen()->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

#include "moc_p_setcrop.cpp"
