#pragma once
// Where the file dialogs open: beside the files the user worked with last.

#include <QString>
#include <QStringList>

// The folder of the first of `files` that is there; else the user's Videos folder, else home.
QString dialog_start_folder(const QStringList& files);
