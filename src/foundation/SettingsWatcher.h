#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

class SettingsStore;

// Tells when another process changed the settings file: follows the
// file's folder (each write replaces the file by a rename), lets a burst
// of events settle, reloads the store and names the keys that changed.
// The store's own writes give nothing; an in-memory store never changes.
class SettingsWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SettingsWatcher(SettingsStore &store, QObject *parent = nullptr);

    // How long a burst of file events may take before the store reloads.
    static constexpr int kSettleMs = 50;

Q_SIGNALS:
    void changed(const QStringList &keys);

private:
    void watchFolder();
    void settle();

    SettingsStore &m_store;
    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    bool m_warned = false;
};
