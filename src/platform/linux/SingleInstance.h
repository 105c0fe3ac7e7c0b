#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

// One Brimlet per session: the first launch owns a well-known name on the
// session bus; a later launch asks the owner to open its Preferences and
// then steps aside. Without a bus every launch runs. Nothing here blocks.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static QString defaultServiceName() { return QStringLiteral("io.brimlet.Brimlet"); }
    static QString objectPath() { return QStringLiteral("/io/brimlet/Brimlet"); }
    static QString interfaceName() { return QStringLiteral("io.brimlet.Brimlet"); }

    explicit SingleInstance(QDBusConnection bus, QString serviceName = defaultServiceName(), QObject *parent = nullptr);

    // Asks for the name; answers with exactly one of becamePrimary and
    // otherInstanceRunning.
    void start();

    // The other instance's answer waits at most this long (ms).
    void setCallTimeout(int ms) { m_callTimeoutMs = ms; }

Q_SIGNALS:
    // This process runs Brimlet (it owns the name, or there is no bus).
    void becamePrimary();
    // Another process runs Brimlet and was asked to open Preferences.
    void otherInstanceRunning();
    // A later launch asked this one to open Preferences.
    void activationRequested();

private:
    void onRequestNameReply(const QDBusMessage &reply);
    void askOwnerToOpenPreferences();

    QDBusConnection m_bus;
    QString m_serviceName;
    int m_callTimeoutMs = 5000;
};
