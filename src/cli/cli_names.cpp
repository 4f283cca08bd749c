#include "cli/cli_names.h"

#include "common/file_name_rules.h"
#include "common/file_names.h"

#include <QDir>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

QStringList arguments_of(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << name_from_bytes(QByteArray(argv[i]));
    return arguments;
}

QString current_folder() {
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? name_from_bytes(QByteArray(folder.get())) : QDir::currentPath();
}

ReverseRequest with_usable_paths(ReverseRequest request) {
    for (QString& input : request.inputs)
        input = usable_path(input);
    if (!request.soundFile.isEmpty())
        request.soundFile = usable_path(request.soundFile);
    struct stat st {};
    const bool folder =
        request.outputIsFolder ||
        (::stat(file_system_bytes(request.output).constData(), &st) == 0 && S_ISDIR(st.st_mode));
    if (folder)
        request.output = usable_path(request.output);
    return request;
}
