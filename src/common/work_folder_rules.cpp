/*
 * Names the entries each copy keeps in the work folders' root, "<pid>-<token>" plus one suffix per
 * kind, and reads such names back; kSuffixes serves both directions.
 */
#include "common/work_folder_rules.h"

#include "common/helpers_rules.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<WorkEntry, const char*>, 5> kSuffixes{{
    {WorkEntry::Folder, ""},
    {WorkEntry::Lock, ".lock"},
    {WorkEntry::Record, ".output"},
    {WorkEntry::RecordWriting, ".output.new"},
    {WorkEntry::Names, ".names"},
}};

} // namespace

QString own_folder_name(qint64 pid, const QString& token) {
    return QString::number(pid) + u'-' + token;
}

WorkEntry work_entry_kind(const QString& name, QString* owner) {
    // Group 1 is the owner. Group 2 must equal one suffix exactly, so "1234-abcdefgh.tmp" fits the
    // form yet gives None and leaves owner untouched.
    static const QRegularExpression form(R"(^([1-9][0-9]{0,9}-[a-z0-9]{8})(\..*)?$)");
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return WorkEntry::None;
    const QString suffix = match.captured(2);
    for (const auto& [kind, text] : kSuffixes) {
        if (suffix != QLatin1String(text))
            continue;
        if (owner)
            *owner = match.captured(1);
        return kind;
    }
    return WorkEntry::None;
}

QString work_entry_name(const QString& owner, WorkEntry kind) {
    for (const auto& [entry, text] : kSuffixes)
        if (entry == kind)
            return owner + QLatin1String(text);
    return {};
}

QString owner_holding(const QString& path, const QString& root) {
    if (path == root || !path_inside_folder(path, root))
        return {};
    // Skips the root and its separator: with root "/c", the path "/c/1234-abcdefgh.names/x" has
    // the first part "1234-abcdefgh.names", so the owner is "1234-abcdefgh".
    const qsizetype start = root.endsWith(u'/') ? root.size() : root.size() + 1;
    QString owner;
    work_entry_kind(path.mid(start).section(u'/', 0, 0), &owner);
    return owner;
}
