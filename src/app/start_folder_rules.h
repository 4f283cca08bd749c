#pragma once
// Where the file dialogs open.

#include <QString>
#include <QStringList>
#include <functional>

// The folder of the first of `files` whose folder is there (`isFolder`); blank texts name no
// file. Without one, `videos` when it is there, else `home`.
QString start_folder(const QStringList& files, const QString& videos, const QString& home,
                     const std::function<bool(const QString&)>& isFolder);
