#include "MprisNowPlayingProvider.h"

#include "BoundedDownload.h"
#include "Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace {
const QString kDBusService = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Runs `handle` with the reply once `call` finishes (or times out).
template<typename Handler>
void whenFinished(const QDBusPendingCall &call, QObject *context, Handler handle)
{
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, handle] {
        watcher->deleteLater();
        handle(*watcher);
    });
}
} // namespace

MprisNowPlayingProvider::MprisNowPlayingProvider(QDBusConnection bus, QNetworkAccessManager *network, QObject *parent)
    : MprisNowPlayingProvider(std::move(bus), network, Options{}, parent)
{
}

MprisNowPlayingProvider::MprisNowPlayingProvider(QDBusConnection bus, QNetworkAccessManager *network,
                                                 Options options, QObject *parent)
    : NowPlayingProvider(parent)
    , m_bus(std::move(bus))
    , m_network(network)
    , m_options(options)
{
}

NowPlayingProvider::Capabilities MprisNowPlayingProvider::load()
{
    Capabilities caps;
    if (!m_bus.isConnected()) {
        caps.error = m_bus.lastError().message();
        if (caps.error.isEmpty())
            caps.error = QStringLiteral("no session bus");
        return caps;
    }
    if (!m_loaded) {
        m_loaded = true;
        m_bus.connect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"), this,
                      SLOT(onNameOwnerChanged(QString, QString, QString)));
        // An empty service name matches every sender.
        m_bus.connect(QString(), Mpris::ObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
        m_bus.connect(QString(), Mpris::ObjectPath, Mpris::PlayerInterface, QStringLiteral("Seeked"), this,
                      SLOT(onSeeked(QDBusMessage)));
        scan();
    }
    caps.getInfo = caps.sendCommand = caps.notifications = true;
    return caps;
}

void MprisNowPlayingProvider::registerForNotifications()
{
    m_notify = true;
}

void MprisNowPlayingProvider::scan()
{
    const QDBusMessage list = QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusService,
                                                             QStringLiteral("ListNames"));
    m_scanPending = 1;
    whenFinished(m_bus.asyncCall(list, m_options.callTimeoutMs), this, [this](QDBusPendingCallWatcher &w) {
        const QDBusPendingReply<QStringList> reply = w;
        if (!reply.isError()) {
            for (const QString &name : reply.value()) {
                if (!Mpris::isPlayerName(name))
                    continue;
                ++m_scanPending;
                const QDBusMessage owner = QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusService,
                                                                          QStringLiteral("GetNameOwner"));
                QDBusMessage call = owner;
                call << name;
                whenFinished(m_bus.asyncCall(call, m_options.callTimeoutMs), this,
                             [this, name](QDBusPendingCallWatcher &ow) {
                                 const QDBusPendingReply<QString> ownerReply = ow;
                                 if (!ownerReply.isError() && !m_players.contains(name))
                                     addPlayer(name, ownerReply.value());
                                 finishScan();
                             });
            }
        }
        finishScan();
    });
}

void MprisNowPlayingProvider::finishScan()
{
    if (--m_scanPending > 0 || m_ready)
        return;
    m_ready = true;
    Q_EMIT ready();
    const QList<AnswerCallback> waiting = std::exchange(m_waiting, {});
    for (const AnswerCallback &done : waiting)
        answer(done);
}

void MprisNowPlayingProvider::addPlayer(const QString &name, const QString &owner)
{
    Player &p = m_players[name];
    p = Player{};
    p.owner = owner;
    fetchStatus(name);
    if (name == Mpris::SpotifyName)
        refreshSpotify();
}

void MprisNowPlayingProvider::removePlayer(const QString &name)
{
    m_players.remove(name);
}

void MprisNowPlayingProvider::fetchStatus(const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(name, Mpris::ObjectPath, kPropertiesInterface,
                                                      QStringLiteral("Get"));
    get << QString(Mpris::PlayerInterface) << QStringLiteral("PlaybackStatus");
    const QString owner = m_players.value(name).owner;
    whenFinished(m_bus.asyncCall(get, m_options.callTimeoutMs), this, [this, name, owner](QDBusPendingCallWatcher &w) {
        const QDBusPendingReply<QDBusVariant> reply = w;
        if (reply.isError() || m_players.value(name).owner != owner)
            return;
        const Mpris::Status before = m_players.value(name).status;
        setStatus(name, Mpris::statusFromText(reply.value().variant().toString()));
        if (m_players.value(name).status != before)
            notify(NowPlayingNotifications::IsPlayingDidChange);
    });
}

void MprisNowPlayingProvider::setStatus(const QString &name, Mpris::Status status)
{
    auto it = m_players.find(name);
    if (it == m_players.end())
        return;
    const bool wasPlaying = it->status == Mpris::Status::Playing;
    const bool playing = status == Mpris::Status::Playing;
    if (playing && !wasPlaying)
        it->startedPlaying = it->lastPlaying = ++m_sequence;
    else if (wasPlaying && !playing)
        it->lastPlaying = ++m_sequence;
    it->status = status;
}

QStringList MprisNowPlayingProvider::namesOwnedBy(const QString &owner) const
{
    QStringList names;
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (it->owner == owner)
            names << it.key();
    }
    return names;
}

QString MprisNowPlayingProvider::currentPlayer() const
{
    QList<Mpris::PlayerSnapshot> snapshots;
    QHash<QString, QString> firstNameOfOwner;
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        // Names that share one connection are one player: keep the first.
        auto seen = firstNameOfOwner.find(it->owner);
        if (seen != firstNameOfOwner.end() && *seen < it.key())
            continue;
        firstNameOfOwner.insert(it->owner, it.key());
    }
    for (auto it = firstNameOfOwner.cbegin(); it != firstNameOfOwner.cend(); ++it) {
        const Player &p = m_players[*it];
        snapshots.append({*it, p.status, p.startedPlaying, p.lastPlaying});
    }
    return Mpris::choosePlayer(snapshots);
}

void MprisNowPlayingProvider::onNameOwnerChanged(const QString &name, const QString &oldOwner,
                                                 const QString &newOwner)
{
    if (!Mpris::isPlayerName(name))
        return;
    if (!oldOwner.isEmpty())
        removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name, newOwner);
    if (name == Mpris::SpotifyName && newOwner.isEmpty())
        Q_EMIT spotifyPlaybackStateChanged({{QStringLiteral("Player State"), QStringLiteral("Stopped")}});
    notify(NowPlayingNotifications::ApplicationDidChange);
}

void MprisNowPlayingProvider::onPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != Mpris::PlayerInterface)
        return;
    const QVariantMap changed = Mpris::toMap(args.at(1));
    const QStringList invalidated = args.size() > 2 ? args.at(2).toStringList() : QStringList();
    const QStringList names = namesOwnedBy(message.service());
    const auto status = changed.constFind(QStringLiteral("PlaybackStatus"));
    for (const QString &name : names) {
        if (status != changed.cend())
            setStatus(name, Mpris::statusFromText(status->toString()));
        else if (invalidated.contains(QStringLiteral("PlaybackStatus")))
            fetchStatus(name);
        if (name == Mpris::SpotifyName)
            refreshSpotify();
    }
    notify(status != changed.cend() ? NowPlayingNotifications::IsPlayingDidChange
                                    : NowPlayingNotifications::InfoDidChange);
}

void MprisNowPlayingProvider::onSeeked(const QDBusMessage &)
{
    notify(NowPlayingNotifications::InfoDidChange);
}

void MprisNowPlayingProvider::notify(QLatin1StringView notification)
{
    if (m_notify)
        Q_EMIT nowPlayingNotification(QString(notification));
}

void MprisNowPlayingProvider::refreshSpotify()
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(Mpris::SpotifyName, Mpris::ObjectPath, kPropertiesInterface,
                                                         QStringLiteral("GetAll"));
    getAll << QString(Mpris::PlayerInterface);
    whenFinished(m_bus.asyncCall(getAll, m_options.callTimeoutMs), this, [this](QDBusPendingCallWatcher &w) {
        const QDBusPendingReply<QVariantMap> reply = w;
        if (reply.isError() || !m_players.contains(Mpris::SpotifyName))
            return;
        Q_EMIT spotifyPlaybackStateChanged(Mpris::spotifyUserInfo(reply.value()));
    });
}

void MprisNowPlayingProvider::getNowPlayingInfo(AnswerCallback done)
{
    if (!m_loaded) {
        QTimer::singleShot(0, this, [done] { done(Answer{{}, false}); });
        return;
    }
    if (!m_ready) {
        m_waiting.append(std::move(done));
        return;
    }
    answer(std::move(done));
}

void MprisNowPlayingProvider::answer(AnswerCallback done)
{
    const QString name = currentPlayer();
    if (name.isEmpty()) {
        QTimer::singleShot(0, this, [done] { done(Answer{{}, false}); });
        return;
    }
    QDBusMessage getAll = QDBusMessage::createMethodCall(name, Mpris::ObjectPath, kPropertiesInterface,
                                                         QStringLiteral("GetAll"));
    getAll << QString(Mpris::PlayerInterface);
    whenFinished(m_bus.asyncCall(getAll, m_options.callTimeoutMs), this,
                 [this, name, done](QDBusPendingCallWatcher &w) {
                     const QDBusPendingReply<QVariantMap> reply = w;
                     if (reply.isError()) {
                         qCDebug(lcPlatform, "MPRIS GetAll of %s failed: %s", qUtf8Printable(name),
                                 qUtf8Printable(reply.error().message()));
                         done(Answer{{}, true});
                         return;
                     }
                     const QVariantMap props = reply.value();
                     const auto status = props.constFind(QStringLiteral("PlaybackStatus"));
                     if (status != props.cend())
                         setStatus(name, Mpris::statusFromText(status->toString()));
                     const QVariantMap info = Mpris::nowPlayingInfo(props);
                     const QString url = Mpris::artUrl(props);
                     if (url.isEmpty()) {
                         done(Answer{info, true});
                         return;
                     }
                     loadArt(url, [info, done](const QByteArray &bytes) {
                         QVariantMap withArt = info;
                         if (!bytes.isEmpty())
                             withArt.insert(NowPlayingKeys::ArtworkData, bytes);
                         done(Answer{withArt, true});
                     });
                 });
}

void MprisNowPlayingProvider::sendCommand(quint32 command)
{
    QString method;
    switch (command) {
    case 0: method = QStringLiteral("Play"); break;
    case 1: method = QStringLiteral("Pause"); break;
    case 2: method = QStringLiteral("PlayPause"); break;
    case 4: method = QStringLiteral("Next"); break;
    case 5: method = QStringLiteral("Previous"); break;
    default:
        // Seeking needs a track id and a position, which a bare command lacks.
        return;
    }
    const QString name = currentPlayer();
    if (name.isEmpty() || !m_loaded)
        return;
    qCDebug(lcPlatform, "MPRIS %s → %s", qUtf8Printable(method), qUtf8Printable(name));
    m_bus.send(QDBusMessage::createMethodCall(name, Mpris::ObjectPath, Mpris::PlayerInterface, method));
}

void MprisNowPlayingProvider::loadArt(const QString &url, std::function<void(const QByteArray &)> done)
{
    for (const auto &entry : std::as_const(m_artCache)) {
        if (entry.first == url) {
            done(entry.second);
            return;
        }
    }
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        QByteArray bytes;
        // Regular files only: a FIFO or a device could block or never end.
        const QFileInfo fi(parsed.toLocalFile());
        QFile file(fi.absoluteFilePath());
        if (fi.isFile() && fi.size() <= m_options.maxFileBytes && file.open(QIODevice::ReadOnly)) {
            bytes = file.read(m_options.maxFileBytes + 1);
            if (bytes.size() > m_options.maxFileBytes)
                bytes.clear();
        }
        rememberArt(url, bytes);
        done(bytes);
        return;
    }
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || !m_network) {
        done({});
        return;
    }
    auto &waiting = m_artLoading[url];
    waiting.append(std::move(done));
    if (waiting.size() > 1)
        return;
    BoundedDownload::get(m_network, parsed, m_options.maxDownloadBytes, m_options.downloadTimeoutMs, this,
                         [this, url](std::optional<QByteArray> body) {
                             const QByteArray bytes = body.value_or(QByteArray());
                             rememberArt(url, bytes);
                             const auto callbacks = m_artLoading.take(url);
                             for (const auto &cb : callbacks)
                                 cb(bytes);
                         });
}

void MprisNowPlayingProvider::rememberArt(const QString &url, const QByteArray &bytes)
{
    m_artCache.prepend({url, bytes});
    while (m_artCache.size() > m_options.artCacheSize)
        m_artCache.removeLast();
}
