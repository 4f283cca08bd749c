/*
 * Keeps, for this copy's life, a list of aliases that usable_path makes: each is a symlink in the
 * names folder with a readable name, paired with the file system bytes it leads to.
 * file_system_bytes, holding_folder, real_folder and shown_bytes all read that list to turn a path
 * the program uses back into what the file system or the user knows. The list only grows, so alias
 * numbers stay unique within the copy.
 */
#include "common/file_names.h"

#include "common/file_name_rules.h"
#include "common/own_work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

struct Alias {
    QString path;      // "<names folder>/<n>/<readable name>"
    QByteArray target; // the file system's path it leads to
};

std::vector<Alias>& aliases() {
    static std::vector<Alias> made;
    return made;
}

// Matches whole path components: with alias "<names>/1/a", "<names>/1/a/b" matches and
// "<names>/1/ab" does not.
const Alias* alias_under(const QString& path) {
    for (const Alias& alias : aliases())
        if (path == alias.path || path.startsWith(alias.path + u'/'))
            return &alias;
    return nullptr;
}

QByteArray last_part(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray folder_part(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at index 0, or no slash at all, gives "/", so "/x" has the folder "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

QString usable_path(const QString& name) {
    const QByteArray bytes = file_system_bytes(name);
    if (is_text_name(bytes))
        return QString::fromUtf8(bytes);
    // The same bytes asked for again get the alias already made for them.
    for (const Alias& alias : aliases())
        if (alias.target == bytes)
            return alias.path;
    const QString lossy = QString::fromUtf8(bytes);
    const QString names = own_names_folder();
    if (names.isEmpty())
        return lossy;
    // One folder per alias, so that the alias keeps the readable form of the file's own name
    // and extension, and the folder it lies in stands for one folder only.
    const QString folder = names + u'/' + QString::number(aliases().size() + 1);
    QString readable = QString::fromUtf8(last_part(bytes));
    if (readable.isEmpty())
        readable = QStringLiteral("folder");
    const QString path = folder + u'/' + readable;
    // Anything already at this path would make symlink fail.
    QFile::remove(path);
    if (!QDir().mkpath(folder) ||
        ::symlink(bytes.constData(), QFile::encodeName(path).constData()) != 0)
        return lossy;
    aliases().push_back({path, bytes});
    return path;
}

QByteArray file_system_bytes(const QString& path) {
    if (const Alias* alias = alias_under(path))
        return alias->target + bytes_of_name(path.mid(alias->path.size()));
    return bytes_of_name(path);
}

QString original_name(const QString& path) {
    return name_from_bytes(file_system_bytes(path));
}

QString holding_folder(const QString& path) {
    return real_folder(QFileInfo(path).absolutePath());
}

QString real_folder(const QString& folder) {
    for (const Alias& alias : aliases())
        if (QFileInfo(alias.path).absolutePath() == folder)
            return usable_path(name_from_bytes(folder_part(alias.target)));
    return folder;
}

QByteArray shown_bytes(const QString& text) {
    std::vector<const Alias*> longestFirst;
    for (const Alias& alias : aliases())
        longestFirst.push_back(&alias);
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const Alias* a, const Alias* b) { return a->path.size() > b->path.size(); });
    QString shown = text;
    for (const Alias* alias : longestFirst)
        shown.replace(alias->path, name_from_bytes(alias->target));
    return bytes_of_name(shown);
}
