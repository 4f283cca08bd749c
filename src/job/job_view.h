#pragma once
// What a reverse job shows while it runs: the progress dialog in the window, a stand-in in
// tests. The job tells it its stages and its progress, and asks it to empty the work folder
// once it is over.

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

class JobView {
  public:
    virtual ~JobView() = default;
    // A stage begins: its text, and Cancel enabled or not. The bar stays where it is: it shows
    // the whole job.
    virtual void ShowStage(const QString& text, bool cancellable) = 0;
    // A new text for the stage under way.
    virtual void SetStageText(const QString& text) = 0;
    // The whole job's progress (0..100, never less than before) and the time it still needs.
    virtual void SetProgress(int percent, std::optional<int64_t> leftMs) = 0;
    // The job is over: the work folder is emptied, and the view closes.
    virtual void EndJob(const QString& workFolder) = 0;
    // The window the job's messages belong to.
    virtual QWidget* MessageOwner() = 0;
};
