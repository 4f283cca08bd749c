/*
 * Carries out the dialog service. instance hands out whichever service install put in place, else
 * one real service built on first use, so callers never know whether a scripted one stands in. The
 * real service builds QMessageBox boxes that show their text as written, and QFileDialog dialogs
 * that turn the program's "description|patterns" filter text into Qt name filters matching any
 * letter case. The file dialogs also keep the default suffix in step with the chosen entry. The
 * scripted service appends every call to its public lists and pops answers from the front of its
 * queues, giving an empty path or No once a queue runs dry.
 */
#include "platform/widgets/dialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// The service install put in place, not owned by this file; nullptr means the real dialogs are
// used.
DialogService* installed = nullptr;

struct FilterEntry {
    QString description;
    QStringList patterns;
};

// Splits at every '|' and pairs the parts two by two; a lone last part is dropped. Example:
// "Video|*.AVI;*.MPG;|" gives the parts "Video", "*.AVI;*.MPG;" and "", hence one entry whose
// patterns are *.AVI and *.MPG (the empty piece after the last ';' is skipped).
QList<FilterEntry> filter_entries(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append({parts[i], parts[i + 1].split(u';', Qt::SkipEmptyParts)});
    return entries;
}

// "*.Mp4" -> "*.[mM][pP]4": the file system is case-sensitive, the program's patterns are not.
// The desktop's dialogs (GTK's, the portal's) match patterns with letter case counting.
QString any_case(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Only characters with two cases are bracketed; digits, dots and wildcards pass through
        // unchanged.
        if (c.toLower() != c.toUpper())
            out += u'[' + c.toLower() + c.toUpper() + u']';
        else
            out += c;
    }
    return out;
}

// The extension a name takes when it is saved under this entry; empty for wildcards.
QString entry_suffix(const FilterEntry& entry) {
    if (entry.patterns.isEmpty())
        return {};
    const QString& first = entry.patterns.front();
    // Example: "*.MP4" gives "mp4". "*" has no dot and gives empty; "*.*" gives "*", which the
    // next test turns into empty.
    const qsizetype dot = first.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : first.mid(dot + 1).toLower();
    if (suffix.contains(u'*') || suffix.contains(u'?'))
        return {};
    return suffix;
}

QString one_line_breaks(QString text) {
    // "\r\n" is replaced first so that it becomes one line break, not two; any lone '\r' left is
    // then made a '\n'.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString take(std::deque<QString>& answers) {
    // An empty queue answers with an empty path, which callers read as a cancelled dialog.
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

QMessageBox::Icon box_icon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    // MessageIcon::None, and any value the switch does not name, shows no icon.
    return QMessageBox::NoIcon;
}

QString run_file_dialog(QWidget* owner, const FileDialogRequest& request,
                        QFileDialog::AcceptMode mode) {
    // The desktop's own dialog where its platform theme offers one, Qt's own otherwise.
    QFileDialog dialog(owner);
    // The program asks before replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt's own dialog shows the plain part of each filter, as the desktop's dialogs do.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen && request.mustExist
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    // Both lists come from the same filter text in the same order, so names[i] belongs to
    // entries[i].
    const QList<FilterEntry> entries = filter_entries(request.filter);
    const QStringList names = qt_name_filters(request.filter);
    if (!names.isEmpty())
        dialog.setNameFilters(names);
    // An index outside the list leaves Qt's own choice of entry.
    if (request.filterIndex >= 0 && request.filterIndex < names.size())
        dialog.selectNameFilter(names[request.filterIndex]);
    dialog.setDefaultSuffix(request.defaultExt);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    // The lambda captures by reference; this holds because the dialog only runs inside exec below,
    // before this function returns.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& name) {
        if (request.defaultExt.isEmpty())
            return;
        // Qt's own dialog names the entry by what it shows of it.
        qsizetype index = names.indexOf(name);
        // Under HideNameFilterDetails Qt's own dialog reports only the shown text, so an entry
        // whose full name starts with that text and " (" is matched.
        for (qsizetype i = 0; index < 0 && i < names.size(); ++i)
            if (names[i].startsWith(name + QStringLiteral(" (")))
                index = i;
        if (index < 0)
            return;
        const QString suffix =
            index == request.filterIndex ? request.defaultExt : entry_suffix(entries[index]);
        dialog.setDefaultSuffix(suffix);
        // Qt gives a typed name the new entry's pattern as its extension; use the real one.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr || suffix.isEmpty())
            return;
        QString typed = edit->text();
        const qsizetype dot = typed.lastIndexOf(u'.');
        // Only rewritten when the text after the last dot holds '[', that is, Qt put in an
        // any-case pattern. Example: "clip.[aA][vV][iI]" with suffix "mp4" becomes "clip.mp4".
        if (dot >= 0 && typed.indexOf(u'[', dot) >= 0)
            edit->setText(typed.left(dot + 1) + suffix);
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty path when nothing was selected.
    return dialog.selectedFiles().value(0);
}

} // namespace

DialogService& DialogService::instance() {
    static RealDialogService real;
    // The real service is a function-local static, built on the first call and kept until the
    // program ends.
    return installed != nullptr ? *installed : real;
}

void DialogService::install(DialogService* service) {
    installed = service;
}

QString window_title(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

QStringList qt_name_filters(const QString& filter) {
    QStringList names;
    for (const FilterEntry& entry : filter_entries(filter)) {
        QStringList plain, matching;
        for (const QString& pattern : entry.patterns) {
            plain << pattern.toLower();
            matching << any_case(pattern);
        }
        // An entry without patterns shows and matches "*", every file.
        if (matching.isEmpty())
            plain = matching = QStringList{QStringLiteral("*")};
        // The dialogs show what stands before the last parenthesis and match with what is in
        // it: "Video Files (*.avi *.mpg) (*.[aA][vV][iI] *.[mM][pP][gG])".
        QString shown = entry.description;
        // A description that only repeats its patterns, such as "*.avi", is not followed by them a
        // second time. Example: "Video Files|*.AVI" gives "Video Files (*.avi) (*.[aA][vV][iI])".
        if (shown.compare(plain.join(u' '), Qt::CaseInsensitive) != 0)
            shown += QStringLiteral(" (") + plain.join(u' ') + u')';
        names << shown + QStringLiteral(" (") + matching.join(u' ') + u')';
    }
    return names;
}

void RealDialogService::message(QWidget* owner, const QString& caption, const QString& text,
                                MessageIcon icon) {
    QMessageBox box(box_icon(icon), window_title(caption), one_line_breaks(text), QMessageBox::Ok,
                    owner);
    // Plain text, so angle brackets in a path or message are shown as written and not read as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool RealDialogService::confirm(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, window_title(caption), one_line_breaks(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    // No is both the default and the escape button, so pressing Enter or Escape by reflex never
    // confirms.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString RealDialogService::openFile(QWidget* owner, const FileDialogRequest& request) {
    return run_file_dialog(owner, request, QFileDialog::AcceptOpen);
}

QString RealDialogService::saveFile(QWidget* owner, const FileDialogRequest& request) {
    return run_file_dialog(owner, request, QFileDialog::AcceptSave);
}

void ScriptedDialogService::message(QWidget*, const QString& caption, const QString& text,
                                    MessageIcon icon) {
    messages.append({caption, text, icon});
}

bool ScriptedDialogService::confirm(QWidget*, const QString&, const QString& text) {
    // The question is recorded even when no answer is queued and the reply is No.
    questions << text;
    if (confirmAnswers.empty())
        return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

QString ScriptedDialogService::openFile(QWidget*, const FileDialogRequest& request) {
    openRequests.append(request);
    return take(openAnswers);
}

QString ScriptedDialogService::saveFile(QWidget*, const FileDialogRequest& request) {
    saveRequests.append(request);
    return take(saveAnswers);
}

QStringList ScriptedDialogService::texts() const {
    QStringList all;
    for (const Message& m : messages)
        all << m.text;
    return all;
}
