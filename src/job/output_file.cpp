#include "job/output_file.h"

#include "common/file_names.h"
#include "job/failure_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool is_writing_name(const QString& fileName) {
    static const QRegularExpression form(R"(^\.tolvane-[a-z0-9]{8}(\.[^./]+)?$)");
    return form.match(fileName).hasMatch();
}

QString put_in_place(const QString& writing, const QString& chosen,
                     const ffverify::Expected& expected) {
    QString why;
    if (const QString problem = ffverify::check_output(writing, expected); !problem.isEmpty()) {
        why = "the new file " + problem;
    } else if (std::rename(file_system_bytes(writing).constData(),
                           file_system_bytes(chosen).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        return {};
    }
    QFile::remove(writing);
    return not_saved_message(chosen, why, QFileInfo::exists(chosen));
}
