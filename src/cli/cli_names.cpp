/*
 * Turns the command line's byte strings into names: the arguments and the current folder go
 * through name_from_bytes, and a request's paths through usable_path. add_listed_inputs appends
 * the inputs listed in a file or on standard input, resolved against the given current folder.
 */
#include "cli/cli_names.h"

#include "cli/cli_rules.h"
#include "common/file_name_rules.h"
#include "common/file_names.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

QStringList arguments_of(int argc, char** argv) {
    QStringList arguments;
    // Every argv entry, including argv[0], is converted by name_from_bytes.
    for (int i = 0; i < argc; ++i)
        arguments << name_from_bytes(QByteArray(argv[i]));
    return arguments;
}

QString current_folder() {
    // getcwd with a null buffer and a size of zero allocates the buffer, which unique_ptr frees. A
    // null result falls back to QDir::currentPath.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? name_from_bytes(QByteArray(folder.get())) : QDir::currentPath();
}

ReverseRequest with_usable_paths(ReverseRequest request) {
    for (QString& input : request.inputs)
        input = usable_path(input);
    if (!request.soundFile.isEmpty())
        request.soundFile = usable_path(request.soundFile);
    // The output is passed through usable_path only when it is marked as a folder or is already a
    // directory on disk; a file output stays as given.
    struct stat st {};
    const bool folder =
        request.outputIsFolder ||
        (::stat(file_system_bytes(request.output).constData(), &st) == 0 && S_ISDIR(st.st_mode));
    if (folder)
        request.output = usable_path(request.output);
    return request;
}

QString add_listed_inputs(ReverseRequest& request, const QString& currentFolder) {
    if (request.inputsFrom.isEmpty())
        return {};
    // A list named "-" is read from standard input.
    const bool standardInput = request.inputsFrom == u'-';
    const QString shown = standardInput ? QString("standard input") : request.inputsFrom;
    QFile list(standardInput ? QString() : usable_path(request.inputsFrom));
    const bool opened =
        standardInput ? list.open(stdin, QIODevice::ReadOnly) : list.open(QIODevice::ReadOnly);
    if (!opened)
        return QString("the list of videos %1 cannot be read: %2.").arg(shown, list.errorString());
    const QByteArray contents = list.readAll();
    // A read error after a successful open is reported with the same message.
    if (list.error() != QFileDevice::NoError)
        return QString("the list of videos %1 cannot be read: %2.").arg(shown, list.errorString());
    const QDir folder(currentFolder);
    for (const QString& input : listed_inputs(contents))
        request.inputs << usable_path(QDir::cleanPath(folder.absoluteFilePath(input)));
    // This error comes only when there are no inputs at all, counting those given directly on the
    // command line.
    if (request.inputs.isEmpty())
        return QString("%1 lists no video to reverse.").arg(shown);
    return {};
}
