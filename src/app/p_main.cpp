/*
 * Builds the main window: a fixed 765 x 617 client area of absolutely placed controls, held in a
 * scroll area under a menu bar. The constructor runs buildWindow, buildMenus and connectHandlers
 * in that order, since the connections need every widget and menu action to exist. SetDialogs must
 * come afterwards to hand over the progress, About and crop dialogs and create the job.
 * FitToScreen shows the whole client area where the screen has room and scrolls it where it has
 * not; it runs again on each show, once the frame size is known.
 */
#include "app/p_main.h"

#include "app/keyboard.h"
#include "app/program_icon.h"
#include "common/program.h"
#include "job/joblock.h"
#include "platform/widgets/rxslider.h"
#include "platform/widgets/spinbutton.h"
#include "platform/widgets/spinedit.h"
#include "settings/setting_limits.h"
#include "source/cutrange_rules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

// The client area's size in pixels; every control below is placed at fixed coordinates inside it.
constexpr int client_width = 765, client_height = 617;
constexpr int margin = 14; // of the controls at the window's left and right edges

// These helpers move the control to its spot, then adjustSize gives it the size its text needs.
QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QRadioButton* radio(QWidget* parent, const QString& text, int x, int y) {
    auto* r = new QRadioButton(text, parent);
    r->move(x, y);
    r->adjustSize();
    return r;
}

QCheckBox* check(QWidget* parent, const QString& text, int x, int y, bool checked) {
    auto* c = new QCheckBox(text, parent);
    c->setChecked(checked);
    c->move(x, y);
    c->adjustSize();
    return c;
}

// Titles are bold; unbold_children then gives the controls inside the regular font back.
QGroupBox* group(QWidget* parent, const QString& title, QRect bounds) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(bounds);
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    return g;
}

// Group boxes set their bold font on their children too; the controls inside stay regular.
void unbold_children(QGroupBox* box) {
    QFont regular = box->font();
    regular.setBold(false);
    // Only direct children are set, and widgets nested inside them inherit from them; a child
    // added after this call would stay bold.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setFont(regular);
}

TSpinEdit* spin(QWidget* parent, int min, int max, int length, int value, QRect bounds) {
    auto* s = new TSpinEdit(min, max, length, parent);
    s->SetValue(value);
    s->setGeometry(bounds);
    // Every spin box starts disabled.
    s->setEnabled(false);
    return s;
}

// The timers repeat; each handler stops its own timer on the first timeout.
QTimer* stage_timer(QObject* parent, int interval) {
    auto* t = new QTimer(parent);
    t->setInterval(interval);
    return t;
}

} // namespace

// The two encoders and the four stage timers, each firing 2 ms after it starts, are children of
// the window; Decoder is created with no parent.
Tmain::Tmain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::CustomizeWindowHint),
      Decoder(new TFFDecoder), FFencoder(new TFFEncoder(this)), FFi2v(new TFFEncoder(this)),
      timer_resound(stage_timer(this, 2)), timer_renamefile(stage_timer(this, 2)),
      timer_i2v(stage_timer(this, 2)), timer_endmsg(stage_timer(this, 2)),
      jobLock_(std::make_unique<JobLock>()) {
    buildWindow();
    buildMenus();
    connectHandlers();
}

Tmain::~Tmain() {
    // Decoder has no Qt parent, so it is deleted here by hand.
    delete Decoder;
}

// Must be called before the Reverse command can run, since BitBtn1Click uses the job that
// createJob makes from these dialogs.
void Tmain::SetDialogs(Tbatchaudioc* progress, Tabout* aboutDialog, Tsetcrop* cropDialog) {
    batchaudioc = progress;
    about = aboutDialog;
    setcrop = cropDialog;
    createJob();
}

void Tmain::buildWindow() {
    setWindowTitle(MAIN_CAPTION);
    setWindowIcon(program_icon());
    setFont(program_font());
    auto* client = new QWidget;
    client->setFixedSize(client_width, client_height);
    client->setAutoFillBackground(true);
    // The client area and the scroll area both fill with the palette's Button colour, so their
    // backgrounds match.
    client->setBackgroundRole(QPalette::Button);
    // Exactly the client area where the screen holds the window; a scrolled view of it where
    // the screen is smaller (a high scale factor).
    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes no focus, so Tab goes straight to the controls.
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setBackgroundRole(QPalette::Button);
    scroller_->setWidget(client);
    setCentralWidget(scroller_);

    buildSourceControls(client);
    buildSoundSource(client);
    buildFrameSize(client);
    buildTempoAndMotion(client);
    // Runs after all four boxes are built, so each box finds every one of its radio buttons.
    for (QGroupBox* box : {GroupBox1, GroupBox8, GroupBox3, GroupBox2})
        tab_to_checked_choice(box);

    BitBtn1 =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaSeekBackward), "  Reverse", client);
    BitBtn1->setGeometry(311, 560, 150, 47);
    QFont bold = BitBtn1->font();
    bold.setBold(true);
    BitBtn1->setFont(bold);
    BitBtn1->setIconSize(QSize(24, 24));
    ck_boomerang = check(client, "Boomerang", 475, 575, false);
    ck_boomerang->setToolTip("Play the segment forward, then backward, as one loop");
    // Enter presses a focused button, as Space does.
    for (QPushButton* button : client->findChildren<QPushButton*>())
        button->setAutoDefault(true);

    setAcceptDrops(true);
    // The window keeps the size of its menu bar and client area: it cannot be resized or
    // maximised.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // An empty rectangle means no screen is known yet, so the scroll area is only fixed at the
    // full client size.
    FitToScreen(QRect());
    nameControls();
}

void Tmain::FitToScreen(const QRect& available) {
    const QSize client(client_width, client_height);
    // The size hint is there before the window is shown.
    const int menuHeight = menuBar()->sizeHint().height();
    // The window frame's own room, once the window manager has told it.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
    // For example, an available area of 800 x 600 with a 2 x 30 frame and a 25-pixel menu leaves
    // room of 798 x 545.
    const QSize room = available.size() - frame - QSize(0, menuHeight);
    if (available.isEmpty() ||
        (client.width() <= room.width() && client.height() <= room.height())) {
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setFixedSize(client);
        return;
    }
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A scroll bar on one side takes room from the other.
    const bool tall = client.height() > room.height();
    // With room of 798 x 545 and 16-pixel bars: tall holds, since 617 > 545; wide does not, since
    // 765 + 16 = 781 <= 798.
    const bool wide = client.width() + (tall ? bar : 0) > room.width();
    // In that example wanted is 781 x 617, which boundedTo cuts to 781 x 545.
    const QSize wanted(client.width() + (tall ? bar : 0), client.height() + (wide ? bar : 0));
    // expandedTo keeps the size at least 1 x 1 when the room comes out zero or negative on a very
    // small screen.
    scroller_->setFixedSize(wanted.boundedTo(room.expandedTo(QSize(1, 1))));
    // adjustSize lets the window take the new scroll area size before its frame is read for
    // placing.
    adjustSize();
    // The menu bar and the window's top left corner on the screen.
    const QPoint corner = frameGeometry().topLeft();
    // Keeps the frame's top left inside the available area and, where the window fits, its bottom
    // right too; max puts a window larger than the screen at the screen's left or top edge. For
    // example, a 781-wide frame on columns 0 to 799 may start at most at x 19.
    move(std::clamp(corner.x(), available.left(),
                    std::max(available.left(), available.right() - frameGeometry().width() + 1)),
         std::clamp(corner.y(), available.top(),
                    std::max(available.top(), available.bottom() - frameGeometry().height() + 1)));
}

void Tmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window on no screen is not fitted.
    if (!screen())
        return;
    FitToScreen(screen()->availableGeometry());
    // The frame is known once the window manager has shown the window.
    QTimer::singleShot(0, this, [this] {
        if (screen())
            FitToScreen(screen()->availableGeometry());
    });
}

void Tmain::buildSourceControls(QWidget* client) {
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                              "Load Video File...", client);
    BitBtn2->setGeometry(14, 6, 159, 35);
    // The path ends where the window does, shortened in the middle when it is longer.
    label_fromvideo = new TPathLabel(QString(29, ' '), client_width - margin, client);
    label_fromvideo->move(179, 26);
    label_fromvideo->adjustSize();

    Image_start = new TPicture(client);
    Image_start->setGeometry(14, 47, 356, 188);
    image_end = new TPicture(client);
    image_end->setGeometry(393, 47, 356, 188);

    SpinButton1 = new TSpinButton(client);
    SpinButton1->setGeometry(62, 239, 27, 33);
    // Strong focus, so the step buttons are reached by Tab as well as by a click.
    SpinButton1->setFocusPolicy(Qt::StrongFocus);
    Label_begintime = label(client, "Start 00:00:00.000", 91, 247);
    label_beginframe = label(client, "Frame 0", 205, 247);
    label_totaltime = label(client, "<< 00:00:00.000", 295, 247);
    label_totalframe = label(client, "Frame 0 >>", 403, 247);
    SpinButton2 = new TSpinButton(client);
    SpinButton2->setGeometry(514, 239, 27, 33);
    SpinButton2->setFocusPolicy(Qt::StrongFocus);
    Label_endtime = label(client, "End 00:00:00.000", 543, 247);
    label_endframe = label(client, "Frame 0", 651, 247);

    split_group = group(client, "Cut    ", QRect(14, 273, 731, 79));
    split_begin = new TRxSlider(split_group);
    split_begin->setGeometry(4, 14, 713, 24);
    split_end = new TRxSlider(split_group);
    split_end->setGeometry(5, 54, 713, 22);
    // The end slider starts at 100, while the start slider keeps its own starting value.
    split_end->SetValue(100);
    split_position_back = new QLabel(split_group);
    // Both bars share one rectangle; front is created after back, so it is drawn on top of it.
    split_position_back->setGeometry(BAR_LEFT, 40, BAR_WIDTH, 12);
    split_position_back->setStyleSheet("background-color: #f4f4f0;");
    split_position_front = new QLabel(split_group);
    split_position_front->setGeometry(BAR_LEFT, 40, BAR_WIDTH, 12);
    split_position_front->setStyleSheet("background-color: #2060d0;");
    // The window's eventFilter sees this group's events before the group does, as it does for the
    // boxes below.
    split_group->installEventFilter(this);
}

void Tmain::buildSoundSource(QWidget* client) {
    GroupBox1 = group(client, "Sound Source", QRect(14, 360, 332, 135));
    radio_an = radio(GroupBox1, "Remove Sound (Mute Video)", 12, 20);
    radio_originalaudio = radio(GroupBox1, "Original Sound", 12, 41);
    // connectHandlers runs later, so this first check does not call radio_originalaudioClick.
    radio_originalaudio->setChecked(true);
    radio_backwardaudio = radio(GroupBox1, "Reverse Sound", 12, 62);
    radio_otheraudio = radio(GroupBox1, "Other Audio File", 12, 83);
    edit_otheraudio = new QLineEdit(GroupBox1);
    edit_otheraudio->setGeometry(140, 81, 146, 21);
    // Read-only, and disabled along with its button.
    edit_otheraudio->setReadOnly(true);
    edit_otheraudio->setEnabled(false);
    bt_otheraudio = new QPushButton("...", GroupBox1);
    bt_otheraudio->setGeometry(290, 80, 32, 23);
    bt_otheraudio->setEnabled(false);
    ck_changevolume = check(GroupBox1, "Change Volume To", 12, 108, false);
    spin_volume = spin(GroupBox1, PERCENT_MIN, PERCENT_MAX, 4, 100, QRect(150, 105, 64, 22));
    Label4 = label(GroupBox1, "%", 220, 109);
    Label4->setEnabled(false);
    unbold_children(GroupBox1);
    GroupBox1->installEventFilter(this);
}

void Tmain::buildFrameSize(QWidget* client) {
    GroupBox8 = group(client, "Frame Size", QRect(351, 361, 396, 134));
    radio_original2 = radio(GroupBox8, "Original", 12, 20);
    radio_original2->setChecked(true);
    radio_custom2 = radio(GroupBox8, "Custom", 12, 45);
    EdCustomWidth2 = spin(GroupBox8, SIDE_MIN, SIDE_MAX, 5, 2, QRect(90, 42, 70, 22));
    Label9 = label(GroupBox8, "X", 166, 46);
    Label9->setEnabled(false);
    EdCustomHeight2 = spin(GroupBox8, SIDE_MIN, SIDE_MAX, 5, 2, QRect(182, 42, 70, 22));
    cb_proportion2 = check(GroupBox8, "Proportion", 264, 45, true);
    cb_proportion2->setEnabled(false);
    cb_pad = check(GroupBox8, "Add padding to fit customize frame size", 30, 70, true);
    cb_pad->setEnabled(false);
    radio_crop = radio(GroupBox8, "Crop Frame", 12, 100);
    bt_setcrop = new QPushButton("Set Cropping Area", GroupBox8);
    bt_setcrop->setGeometry(120, 96, 150, 25);
    bt_setcrop->setEnabled(false);
    // 13 spaces give the crop label its width before any area is set.
    label_crop = label(GroupBox8, QString(13, ' '), 280, 101);
    unbold_children(GroupBox8);
    GroupBox8->installEventFilter(this);
}

// A speed box: "Original" or "Change To" a percentage.
struct SpeedBox {
    QGroupBox* box;
    QRadioButton *original, *change;
    TSpinEdit* value;
    QLabel* percent;
};

static SpeedBox speed_box(QWidget* client, const QString& title, QRect bounds) {
    SpeedBox s;
    s.box = group(client, title, bounds);
    s.original = radio(s.box, "Original", 12, 22);
    s.original->setChecked(true);
    s.change = radio(s.box, "Change To", 110, 22);
    s.value = spin(s.box, PERCENT_MIN, PERCENT_MAX, 3, 100, QRect(210, 19, 60, 22));
    s.percent = label(s.box, "%", 276, 23);
    s.percent->setEnabled(false);
    unbold_children(s.box);
    return s;
}

void Tmain::buildTempoAndMotion(QWidget* client) {
    // Tempo goes in the left column and motion in the right, at the same x as the boxes above.
    const SpeedBox tempo = speed_box(client, "Sound Tempo", QRect(14, 498, 332, 51));
    GroupBox3 = tempo.box;
    radio_originaltempo = tempo.original;
    radio_changetempo = tempo.change;
    spin_tempo = tempo.value;
    Label46 = tempo.percent;
    // The filter is installed here for each box rather than in speed_box.
    GroupBox3->installEventFilter(this);

    const SpeedBox motion = speed_box(client, "Fast-Slow Motion", QRect(351, 498, 396, 51));
    GroupBox2 = motion.box;
    radio_originalmotion = motion.original;
    radio_changemotion = motion.change;
    spin_motion = motion.value;
    Label1 = motion.percent;
    GroupBox2->installEventFilter(this);
}

void Tmain::buildMenus() {
    // Alt with the underlined letter opens a menu; F10 opens the first.
    // The desktop's own shortcuts for opening and quitting, shown in the menu.
    File1 = menuBar()->addMenu("&File");
    Open1 = File1->addAction("&Load Video File");
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Window shortcuts work anywhere in this window but not in the other dialogs' windows.
    Open1->setShortcutContext(Qt::WindowShortcut);
    // LoadAudioFile1 is the menu's Reverse command; connectHandlers gives it the same handler as
    // the Reverse button.
    LoadAudioFile1 = File1->addAction("&Reverse");
    File1->addSeparator();
    Exit1 = File1->addAction("E&xit");
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Exit1->setShortcutContext(Qt::WindowShortcut);
    Help1 = menuBar()->addMenu("&Help");
    HelpContents1 = Help1->addAction("&Help Contents");
    HelpContents1->setShortcut(QKeySequence(Qt::Key_F1));
    HelpContents1->setShortcutContext(Qt::WindowShortcut);
    Help1->addSeparator();
    About1 = Help1->addAction("&About");
    // F10 has its own shortcut, which makes File1's action the menu bar's active one.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(File1->menuAction()); });
}

void Tmain::connectHandlers() {
    // The Load button and its menu action share one handler, as do the Reverse button and its menu
    // action below.
    connect(BitBtn2, &QPushButton::clicked, this, &Tmain::bt_loadClick);
    connect(Open1, &QAction::triggered, this, &Tmain::bt_loadClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tmain::BitBtn1Click);
    connect(LoadAudioFile1, &QAction::triggered, this, &Tmain::BitBtn1Click);
    connect(Exit1, &QAction::triggered, this, &Tmain::Exit1Click);
    connect(HelpContents1, &QAction::triggered, this, &Tmain::HelpContents1Click);
    connect(About1, &QAction::triggered, this, &Tmain::About1Click);

    // Slider changes and step-button clicks go to the preview handlers; a click on a preview goes
    // to its own handler.
    connect(split_begin, &TRxSlider::OnChange, this, &Tmain::split_beginChange);
    connect(split_end, &TRxSlider::OnChange, this, &Tmain::split_endChange);
    connect(SpinButton1, &TSpinButton::OnUpClick, this, &Tmain::SpinButton1UpClick);
    connect(SpinButton1, &TSpinButton::OnDownClick, this, &Tmain::SpinButton1DownClick);
    connect(SpinButton2, &TSpinButton::OnUpClick, this, &Tmain::SpinButton2UpClick);
    connect(SpinButton2, &TSpinButton::OnDownClick, this, &Tmain::SpinButton2DownClick);
    connect(Image_start, &TPicture::OnClick, this, &Tmain::Image_startClick);
    connect(image_end, &TPicture::OnClick, this, &Tmain::image_endClick);

    // Extraction reports come from FFencoder and assembly reports from FFi2v; the handlers pass
    // both to the job.
    connect(FFencoder, &TFFEncoder::OnProgress, this, &Tmain::FFencoderProgress);
    connect(FFencoder, &TFFEncoder::OnTerminate, this, &Tmain::FFencoderTerminate);
    connect(FFi2v, &TFFEncoder::OnProgress, this, &Tmain::FFi2vProgress);
    connect(FFi2v, &TFFEncoder::OnTerminate, this, &Tmain::FFi2vTerminate);
    connect(timer_resound, &QTimer::timeout, this, &Tmain::timer_resoundTimer);
    connect(timer_renamefile, &QTimer::timeout, this, &Tmain::timer_renamefileTimer);
    connect(timer_i2v, &QTimer::timeout, this, &Tmain::timer_i2vTimer);
    connect(timer_endmsg, &QTimer::timeout, this, &Tmain::timer_endmsgTimer);

    // A radio button checked by code runs its handler as a user's click does.
    const auto onChecked = [this](QRadioButton* button, void (Tmain::*handler)()) {
        // toggled fires both for the button being unchecked and for the one being checked, so the
        // checked test runs one handler for each change of choice.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(radio_an, &Tmain::radio_anClick);
    onChecked(radio_originalaudio, &Tmain::radio_originalaudioClick);
    onChecked(radio_backwardaudio, &Tmain::radio_backwardaudioClick);
    onChecked(radio_otheraudio, &Tmain::radio_otheraudioClick);
    onChecked(radio_changemotion, &Tmain::radio_changemotionClick);
    onChecked(radio_originalmotion, &Tmain::radio_originalmotionClick);
    onChecked(radio_changetempo, &Tmain::radio_changetempoClick);
    onChecked(radio_originaltempo, &Tmain::radio_originaltempoClick);
    onChecked(radio_original2, &Tmain::radio_original2Click);
    onChecked(radio_custom2, &Tmain::radio_custom2Click);
    onChecked(radio_crop, &Tmain::radio_cropClick);
    connect(bt_otheraudio, &QPushButton::clicked, this, &Tmain::bt_otheraudioClick);
    connect(ck_changevolume, &QCheckBox::clicked, this, &Tmain::ck_changevolumeClick);
    // Volume, motion and tempo are taken when their field is left; the custom width and height
    // also react to each change.
    connect(spin_volume, &TSpinEdit::OnExit, this, &Tmain::spin_volumeExit);
    connect(spin_motion, &TSpinEdit::OnExit, this, &Tmain::spin_motionExit);
    connect(spin_tempo, &TSpinEdit::OnExit, this, &Tmain::spin_tempoExit);
    connect(EdCustomWidth2, &TSpinEdit::OnChange, this, &Tmain::EdCustomWidth2Change);
    connect(EdCustomHeight2, &TSpinEdit::OnChange, this, &Tmain::EdCustomHeight2Change);
    connect(EdCustomWidth2, &TSpinEdit::OnExit, this, &Tmain::EdCustomWidth2Exit);
    connect(EdCustomHeight2, &TSpinEdit::OnExit, this, &Tmain::EdCustomHeight2Exit);
    connect(cb_proportion2, &QCheckBox::clicked, this, &Tmain::cb_proportion2Click);
    connect(bt_setcrop, &QPushButton::clicked, this, &Tmain::bt_setcropClick);
}
