/*
 * Builds the About dialog as a fixed-size stack of four lines and an OK button. The link line
 * opens the home page in the web browser. The notice line is filled in each time the dialog is
 * shown, from about_notice's version and year.
 */
#include "app/p_about.h"

#include "app/browser.h"
#include "common/program.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QString about_notice(int year) {
    return QString("Version %1. Copyright (C) The Tolvane developers, %2")
        .arg(PROGRAM_VERSION)
        .arg(year);
}

Tabout::Tabout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle("About");
    setFont(program_font());
    // The window flags and the fixed size together give a dialog that cannot be resized.
    setFixedSize(395, 132);

    ProductName = new QLabel(APP_TITLE, this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    // The link's text and its target are both HOME_PAGE.
    LinkLine = new QLabel(QString("<a href=\"%1\">%1</a>").arg(HOME_PAGE), this);
    LinkLine->setCursor(Qt::PointingHandCursor);
    LinkLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LinkLine, &QLabel::linkActivated, this, [this](const QString& link) {
        // This dialog is the owner, so a failure message is dropped if the dialog is already gone
        // when the browser reports.
        open_in_browser(this, QUrl(link),
                        "No web browser could be started to show the page " + link + ".");
    });
    NoticeLine = new QLabel(this);
    LegalLine = new QLabel("This program comes with no warranty.", this);
    OKButton = new QPushButton("OK", this);
    // OK is the default button, so Enter accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(4);
    for (QLabel* line : {ProductName, LinkLine, NoticeLine, LegalLine})
        layout->addWidget(line);
    // The stretch keeps the four lines at the top and OK at the bottom right.
    layout->addStretch();
    layout->addWidget(OKButton, 0, Qt::AlignRight);
}

void Tabout::showEvent(QShowEvent* event) {
    // The year is read on each show rather than once at construction, so a program left running
    // into a new year shows the new year.
    NoticeLine->setText(about_notice(QDate::currentDate().year()));
    QDialog::showEvent(event);
}
