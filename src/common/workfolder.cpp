#include "common/workfolder.h"

#include "common/folder_tree.h"
#include "common/helpers.h"
#include "common/helpers_rules.h"
#include "common/own_work_folder.h"
#include "common/work_folder_rules.h"
#include "common/work_place.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The bar shows the whole job, of which the clearing is the end: it goes on from where it
// stands to its end as the entries go, and never back.
struct Clearing {
    const ProgressControls& progress;
    QElapsedTimer sinceEvents;
    int from = 0;

    void prepare() {
        from = progress.bar->value();
        progress.label->setText("Gather Video and Audio Stream Information");
        progress.button->setEnabled(false);
    }

    void close() const {
        if (progress.form->isVisible())
            progress.form->done(QDialog::Accepted);
    }

    void clear(int folder) {
        prepare();
        const std::vector<QByteArray> names = folder_entries(folder);
        size_t done = 0;
        for (const QByteArray& name : names) {
            if (const Descriptor subfolder = open_folder_at(folder, name); subfolder.valid())
                clear(subfolder.get());
            else
                ::unlinkat(folder, name.constData(), 0);
            // Pending events run every few milliseconds rather than after every one of
            // thousands of files: the dialog stays painted and the clearing does not wait on it.
            if (sinceEvents.elapsed() >= 20) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
            const size_t position = from + (100 - from) * ++done / names.size();
            progress.bar->setValue(std::max(progress.bar->value(), int(position)));
        }
        close();
    }
};

} // namespace

QString work_folders_root() {
    const QString place = work_place().folder;
    return place.isEmpty() ? program_folder() + "tmp" : place + "/tolvane";
}

QString work_folder() {
    return work_folders_root() + u'/' + own_work_folder_name();
}

bool folder_is_empty(const QString& path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot);
}

bool clear_folder(const QString& path, const ProgressControls& progress) {
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    Clearing clearing{progress, {}};
    clearing.sinceEvents.start();
    const Descriptor opened = open_folder(QFile::encodeName(folder));
    if (opened.valid()) {
        clearing.clear(opened.get());
    } else {
        // Nothing to delete; the dialog is prepared and closed all the same.
        clearing.prepare();
        clearing.close();
    }
    return true;
}

QString work_folder_holding(const QString& path) {
    const QString root = QFileInfo(work_folders_root()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const QFileInfo info(path);
    for (const QString& place :
         {QFileInfo(info.absolutePath()).canonicalFilePath(), info.canonicalFilePath()}) {
        if (place.isEmpty() || !path_inside_folder(place, root) || place == root)
            continue;
        const QString folder = place.mid(root.size() + 1).section(u'/', 0, 0);
        if (work_entry_kind(folder) == WorkEntry::Folder)
            return work_folders_root() + u'/' + folder;
    }
    return {};
}
