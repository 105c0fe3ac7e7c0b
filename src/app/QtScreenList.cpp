/*
 * Passes on Qt's own screen list and turns its many change signals into one. Every signal ends in
 * changed(), which starts a single-shot timer; its timeout is screensChanged.
 */
#include "QtScreenList.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenList::QtScreenList(QObject *parent)
    : ScreenList(parent)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    connect(&m_coalesce, &QTimer::timeout, this, &ScreenList::screensChanged);

    auto *app = qGuiApp;
    // A new screen needs its own geometry connection, or later changes of its size would go
    // unnoticed.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &QtScreenList::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &QtScreenList::changed);
    const QList<QScreen *> current = QGuiApplication::screens();
    for (QScreen *screen : current)
        watch(screen);
}

QList<QScreen *> QtScreenList::screens() const
{
    return QGuiApplication::screens();
}

void QtScreenList::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtScreenList::changed);
}

void QtScreenList::changed()
{
    if (!m_coalesce.isActive())
        m_coalesce.start();
}
