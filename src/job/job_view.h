#pragma once
// What a reverse job shows while it runs: the progress dialog in the window, a stand-in in
// tests. The job tells it its stages and its progress, and asks it to empty the work folder
// once it is over.

#include <QString>

class QWidget;

class JobView {
  public:
    virtual ~JobView() = default;
    // A stage begins: its text, the bar at 0, and Cancel enabled or not. In the last stage the
    // time left is the whole job's.
    virtual void ShowStage(const QString& text, bool cancellable, bool lastStage) = 0;
    // A new text for the stage under way.
    virtual void SetStageText(const QString& text) = 0;
    virtual void SetPercent(int percent) = 0;
    virtual int Percent() const = 0;
    // The job is over: the work folder is emptied, and the view closes.
    virtual void EndJob(const QString& workFolder) = 0;
    // The window the job's messages belong to.
    virtual QWidget* MessageOwner() = 0;
};
