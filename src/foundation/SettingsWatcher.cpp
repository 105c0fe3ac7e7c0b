#include "SettingsWatcher.h"

#include "Log.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>

SettingsWatcher::SettingsWatcher(SettingsStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_watcher(this)
    , m_settle(this)
{
    if (store.path().isEmpty())
        return;
    m_folder = QFileInfo(store.path()).absolutePath();
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SettingsWatcher::settle);
    // Started once per burst, not pushed back by each event, so a steady
    // stream of writes still reloads every few tens of milliseconds.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_settle.isActive())
            m_settle.start();
    });
    watchFolder();
}

void SettingsWatcher::watchFolder()
{
    // The folder must exist to be watched; the first write would make it anyway.
    if (QDir().mkpath(m_folder) && m_watcher.addPath(m_folder))
        return;
    if (!m_warned)
        qCWarning(lcSettings).noquote()
            << QStringLiteral("cannot follow %1; settings another Brimlet process changes show after a restart")
                   .arg(m_folder);
    m_warned = true;
}

void SettingsWatcher::settle()
{
    // A folder removed and made again is a new folder to follow.
    if (m_watcher.directories().isEmpty())
        watchFolder();
    const QStringList keys = m_store.reload();
    if (!keys.isEmpty())
        Q_EMIT changed(keys);
}
