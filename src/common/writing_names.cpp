#include "common/writing_names.h"

#include "common/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

QString writing_name(const QString& output, const QString& token) {
    const QFileInfo info(output);
    QString name = ".tolvane-" + token;
    if (!info.suffix().isEmpty())
        name += "." + info.suffix();
    // Beside the file the output names, also when the output is an alias for a name that is
    // not UTF-8.
    return QDir(holding_folder(output)).filePath(name);
}

QString new_writing_path(const QString& output) {
    static const QString letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString token;
        for (int i = 0; i < 8; ++i)
            token += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
        const QString path = writing_name(output, token);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

// The forms are never destroyed: the record of a job's files is looked at once more while the
// program ends, after function statics may be gone.
bool is_piece_name(const QString& fileName, const QString& writingName) {
    static const QRegularExpression& form =
        *new QRegularExpression(R"(^\.(piece[0-9]+\.(nut|avi)|pieces\.txt)$)");
    return is_writing_name(writingName) && fileName.startsWith(writingName) &&
           form.match(fileName.mid(writingName.size())).hasMatch();
}

bool is_writing_name(const QString& fileName) {
    static const QRegularExpression& form =
        *new QRegularExpression(R"(^\.tolvane-[a-z0-9]{8}(\.[^./]+)?$)");
    return form.match(fileName).hasMatch();
}
