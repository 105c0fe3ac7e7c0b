#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

// Runs `f(result)` on `context`'s thread once `future` has its result.
// Nothing runs when `context` is destroyed first or the future was
// cancelled without a result.
template<typename T, typename F>
void whenReady(QObject *context, QFuture<T> future, F &&f)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, f = std::forward<F>(f)]() mutable {
        watcher->deleteLater();
        if (watcher->future().resultCount() > 0)
            f(watcher->result());
    });
    watcher->setFuture(std::move(future));
}
