#pragma once
// Waiting in the window for the previews' workers.

#include <QEventLoop>
#include <QObject>
#include <functional>

// Runs the event loop until `done` holds, checked whenever `source` says it has changed. The
// window keeps being drawn meanwhile; what the user does waits until it ends.
template <typename Source> void wait_drawn(Source* source, const std::function<bool()>& done) {
    if (done())
        return;
    QEventLoop loop;
    const QMetaObject::Connection watch = QObject::connect(source, &Source::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(watch);
}
