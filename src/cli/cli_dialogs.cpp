#include "cli/cli_dialogs.h"

#include "cli/cli_report.h"
#include "cli/cli_rules.h"
#include "common/file_names.h"

CommandLineDialogs::CommandLineDialogs(const ReverseRequest& request, RunReport& report)
    : request_(request), report_(report) {}

void CommandLineDialogs::beginJob(const QString& input) {
    input_ = input;
    output_.clear();
}

void CommandLineDialogs::written(const QString& output) {
    written_.insert(output, input_);
}

void CommandLineDialogs::message(QWidget*, const QString&, const QString& text, MessageIcon) {
    report_.say(text);
}

bool CommandLineDialogs::confirm(QWidget*, const QString&, const QString&) {
    if (request_.overwrite)
        return true;
    report_.say(output_ + " already exists. Give --overwrite (or -y) to replace it.");
    return false;
}

QString CommandLineDialogs::openFile(QWidget*, const FileDialogRequest&) {
    return request_.soundFile;
}

QString CommandLineDialogs::saveFile(QWidget*, const FileDialogRequest& request) {
    // Named after the input's own name, then opened under the file system's bytes of the name.
    const QString output = usable_path(
        request_.outputIsFolder
            ? output_in_folder(request_.output, original_name(input_), request.defaultExt)
            : with_default_extension(request_.output, request.defaultExt));
    // Two inputs of the same name would otherwise write the same output, the second over the
    // first.
    if (const auto earlier = written_.constFind(output); earlier != written_.cend()) {
        report_.say(QString("%1 is the reversed %2 of this run already; %3 is not reversed "
                            "over it.")
                        .arg(output, earlier.value(), input_));
        return {};
    }
    output_ = output;
    return output;
}
