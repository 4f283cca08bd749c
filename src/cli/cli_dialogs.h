#pragma once
// The dialogs of a reverse job from the command line: the save dialog is answered with the
// output the command line names, the replace question with --overwrite (without it the
// existing file is an error, never a question), the audio file dialog with the file of
// --sound, and every message box's text goes to standard error.

#include "cli/commandline.h"
#include "platform/widgets/dialogs.h"

#include <QHash>
#include <QStringList>

class ProgressPrinter;

class CommandLineDialogs : public DialogService {
  public:
    CommandLineDialogs(const ReverseRequest& request, ProgressPrinter& printer);

    // A job for `input` begins: the messages of the job before are forgotten.
    void beginJob(const QString& input);
    // The texts of the messages since the job began.
    const QStringList& messages() const { return messages_; }
    // True when the job ended with "Process is finished!".
    bool finished() const;
    // The output the job was given; empty before the save dialog.
    const QString& output() const { return output_; }

    void message(QWidget* owner, const QString& caption, const QString& text,
                 MessageIcon icon) override;
    bool confirm(QWidget* owner, const QString& caption, const QString& text) override;
    QString openFile(QWidget* owner, const FileDialogRequest& request) override;
    QString saveFile(QWidget* owner, const FileDialogRequest& request) override;

  private:
    const ReverseRequest& request_;
    ProgressPrinter& printer_;
    QString input_;
    QString output_;
    QStringList messages_;
    QHash<QString, QString> written_; // the outputs finished in this run, with their inputs
};
