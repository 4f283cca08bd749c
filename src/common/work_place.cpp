/*
 * Keeps the command line's WorkPlace in a function static; work_place() returns a copy, with the
 * folder taken from the environment variable and made absolute when the static holds none.
 */
#include "common/work_place.h"

#include <QDir>
#include <QFile>

namespace {

WorkPlace& given() {
    static WorkPlace place;
    return place;
}

} // namespace

void set_work_place(const WorkPlace& place) {
    given() = place;
}

WorkPlace work_place() {
    WorkPlace place = given();
    if (place.folder.isEmpty()) {
        const QString variable = QFile::decodeName(qgetenv(kWorkFolderVariable));
        if (!variable.isEmpty())
            place.folder = QDir(variable).absolutePath();
    }
    return place;
}
