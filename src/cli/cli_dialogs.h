#pragma once
// The dialogs of a reverse job from the command line: the save dialog is answered with the
// output the command line names, the replace question with --overwrite (without it the
// existing file is an error, never a question), the audio file dialog with the file of
// --sound, and every message box's text goes to standard error.

#include "cli/commandline.h"
#include "platform/widgets/dialogs.h"

#include <QHash>
#include <QStringList>

class RunReport;

class CommandLineDialogs : public DialogService {
  public:
    CommandLineDialogs(const ReverseRequest& request, RunReport& report);

    // A job for `input` begins.
    void beginJob(const QString& input);
    // The job for the input wrote `output`: no later input of this run is reversed over it.
    void written(const QString& output);
    // The save dialog's answer for this job; empty before it was asked.
    const QString& output() const { return output_; }

    void message(QWidget* owner, const QString& caption, const QString& text,
                 MessageIcon icon) override;
    bool confirm(QWidget* owner, const QString& caption, const QString& text) override;
    QString openFile(QWidget* owner, const FileDialogRequest& request) override;
    QString saveFile(QWidget* owner, const FileDialogRequest& request) override;

  private:
    const ReverseRequest& request_;
    RunReport& report_;
    QString input_;
    QString output_;                  // the save dialog's answer for this job
    QHash<QString, QString> written_; // the outputs finished in this run, with their inputs
};
