/*
 * Follows the MPRIS players on the session bus and answers what is playing now. load() subscribes
 * to the signals and scans the bus names; requests made before the scan ends wait for it. An
 * answer picks one player, takes its stored properties or asks for them with GetAll, then loads
 * the cover art. Finished answers pass through a ticket queue that hands them out in ticket order,
 * however long their art took. Worker threads get copies of values, and the shared tables are
 * changed on the object's own thread.
 */
#include "MprisNowPlayingProvider.h"

#include "DBusReply.h"
#include "FutureWatch.h"
#include "HttpFetcher.h"
#include "Log.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDBusService = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Players do not signal the position as it moves (MPRIS leaves it to the
// listener): while playing it runs on from where the player last said, at
// its rate.
QVariantMap propertiesAfter(QVariantMap props, qint64 sinceMs)
{
    if (Mpris::statusFromText(props.value(QStringLiteral("PlaybackStatus")).toString()) != Mpris::Status::Playing)
        return props;
    const std::optional<double> position = Mpris::toNumber(props.value(QStringLiteral("Position")));
    // A player without a Rate counts as normal speed; a Rate that is present but not a number
    // leaves the position as it was.
    const std::optional<double> rate = props.contains(QStringLiteral("Rate"))
        ? Mpris::toNumber(props.value(QStringLiteral("Rate")))
        : std::optional<double>(1.0);
    if (!position || !rate || *rate <= 0 || sinceMs <= 0)
        return props;
    // Position is in microseconds, hence the factor 1000. From 10,000,000 with 2,000 ms gone at
    // rate 1.5 it becomes 13,000,000.
    props.insert(QStringLiteral("Position"), *position + double(sinceMs) * 1000.0 * *rate);
    return props;
}
} // namespace

MprisNowPlayingProvider::MprisNowPlayingProvider(QDBusConnection bus, HttpFetcher *network, QObject *parent)
    : MprisNowPlayingProvider(std::move(bus), network, Options{}, parent)
{
}

MprisNowPlayingProvider::MprisNowPlayingProvider(QDBusConnection bus, HttpFetcher *network, Options options,
                                                 QObject *parent)
    : NowPlayingProvider(parent)
    , m_bus(std::move(bus))
    , m_network(network)
    , m_options(options)
{
    // Runs on from here without a restart; each askedAtMs is a reading of it, and ages are
    // differences between two readings.
    m_clock.start();
}

NowPlayingProvider::Capabilities MprisNowPlayingProvider::load()
{
    Capabilities caps;
    // Returns before m_loaded is set, so load() can be called again and still do the whole setup.
    if (!m_bus.isConnected()) {
        caps.error = m_bus.lastError().message();
        if (caps.error.isEmpty())
            caps.error = QStringLiteral("no session bus");
        return caps;
    }
    if (!m_loaded) {
        m_loaded = true;
        // Subscribed before the scan, so a player that appears while the names are being listed is
        // not missed.
        m_bus.connect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"), this,
                      SLOT(onNameOwnerChanged(QString, QString, QString)));
        // An empty service name matches every sender.
        m_bus.connect(QString(), Mpris::ObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QDBusMessage)));
        m_bus.connect(QString(), Mpris::ObjectPath, Mpris::PlayerInterface, QStringLiteral("Seeked"), this,
                      SLOT(onSeeked(QDBusMessage)));
        scan();
    }
    caps.getInfo = caps.sendCommand = caps.changeReports = true;
    return caps;
}

void MprisNowPlayingProvider::startChangeReports()
{
    m_reportChanges = true;
}

void MprisNowPlayingProvider::scan()
{
    const QDBusMessage list =
        QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusService, QStringLiteral("ListNames"));
    // Counts the replies still due, beginning with the list itself. With three players it rises to
    // 4, falls to 3 when the list is done, and reaches 0 with the last owner reply. A call that
    // fails or times out is counted off too, so a silent peer cannot hold up ready() for good.
    m_scanPending = 1;
    DBusReply::whenDone(m_bus.asyncCall(list, m_options.callTimeoutMs), this, [this](const QDBusMessage &w) {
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
                DBusReply::whenDone(m_bus.asyncCall(call, m_options.callTimeoutMs), this,
                                    [this, name](const QDBusMessage &ow) {
                                        const QDBusPendingReply<QString> ownerReply = ow;
                                        // An error means the name has gone again. A name already
                                        // present was added by NameOwnerChanged during the scan,
                                        // and adding it twice would throw away the status learned
                                        // since.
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
    // Set before the signal, so a request made from a ready() slot goes straight to answer()
    // instead of joining the waiting list.
    m_ready = true;
    Q_EMIT ready();
    const QList<AnswerCallback> waiting = std::exchange(m_waiting, {});
    for (const AnswerCallback &done : waiting)
        answer(done);
}

void MprisNowPlayingProvider::addPlayer(const QString &name, const QString &owner)
{
    Player &p = m_players[name];
    // A name taken over by another process starts without the old one's properties and play
    // history. The owner has to be set before fetchStatus(), which uses it to recognise its reply.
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
    QDBusMessage get =
        QDBusMessage::createMethodCall(name, Mpris::ObjectPath, kPropertiesInterface, QStringLiteral("Get"));
    get << QString(Mpris::PlayerInterface) << QStringLiteral("PlaybackStatus");
    const QString owner = m_players.value(name).owner;
    DBusReply::whenDone(m_bus.asyncCall(get, m_options.callTimeoutMs), this,
                        [this, name, owner](const QDBusMessage &w) {
                            const QDBusPendingReply<QDBusVariant> reply = w;
                            // The name may have gone or changed hands while the call was under
                            // way; a status from the former owner must not be stored for the new
                            // one.
                            if (reply.isError() || m_players.value(name).owner != owner)
                                return;
                            const Mpris::Status before = m_players.value(name).status;
                            setStatus(name, Mpris::statusFromText(reply.value().variant().toString()));
                            if (m_players.value(name).status != before)
                                notify(Change::playbackStatus);
                        });
}

// Stamps changes with a rising counter instead of a time, which gives choosePlayer() a strict
// order. If A starts, B starts and A pauses, counting from 1, A has started 1 and last played 3,
// while B has 2 and 2. Repeating a status, or going from paused to stopped, changes neither stamp.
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

// Signals carry the sender's unique connection name, not its well-known one, so this maps back
// from owner to player names. One connection may own several.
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
        // First means smallest in string order, not first met, so the choice does not depend on
        // how the table is walked.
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

void MprisNowPlayingProvider::onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    if (!Mpris::isPlayerName(name))
        return;
    // An empty old owner means the name appeared, an empty new one that it vanished; with both set
    // it was handed over, and the player is dropped and added afresh.
    if (!oldOwner.isEmpty())
        removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name, newOwner);
    // With the player gone there is nothing left to ask for a report, so the stop is reported from
    // here.
    if (name == Mpris::SpotifyName && newOwner.isEmpty())
        Q_EMIT spotifyPlaybackStateChanged({SpotifyReport::Kind::stopped, QStringLiteral("Stopped"), {}});
    notify(Change::players);
}

void MprisNowPlayingProvider::onPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    // The object also carries other interfaces, whose changes do not concern playback.
    if (args.size() < 2 || args.at(0).toString() != Mpris::PlayerInterface)
        return;
    const QVariantMap changed = Mpris::toMap(args.at(1));
    const QStringList invalidated = args.size() > 2 ? args.at(2).toStringList() : QStringList();
    // The stored properties are dropped whole instead of merged, so the next answer asks the
    // player with GetAll.
    forgetProperties(message.service());
    const QStringList names = namesOwnedBy(message.service());
    const auto status = changed.constFind(QStringLiteral("PlaybackStatus"));
    for (const QString &name : names) {
        // The status is updated at once, since currentPlayer() chooses by it. When the signal
        // names it as invalidated without a value, it has to be fetched.
        if (status != changed.cend())
            setStatus(name, Mpris::statusFromText(status->toString()));
        else if (invalidated.contains(QStringLiteral("PlaybackStatus")))
            fetchStatus(name);
        if (name == Mpris::SpotifyName)
            refreshSpotify();
    }
    notify(status != changed.cend() ? Change::playbackStatus : Change::track);
}

void MprisNowPlayingProvider::onSeeked(const QDBusMessage &message)
{
    // MPRIS announces a jump through Seeked and not through PropertiesChanged; without this the
    // old position would be run on as if nothing had happened.
    forgetProperties(message.service());
    notify(Change::track);
}

void MprisNowPlayingProvider::forgetProperties(const QString &owner)
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->owner == owner)
            it->props.reset();
    }
}

void MprisNowPlayingProvider::notify(Change what)
{
    if (!m_reportChanges)
        return;
    // One report per event-loop turn, however many signals came in; it
    // names the first change.
    if (!m_pendingChange) {
        // The pending change is cleared before changed() goes out, so a change noticed from one of
        // its slots starts a new report. A track change followed by a status change in the same
        // turn gives one report, of the track.
        QTimer::singleShot(0, this, [this] { Q_EMIT changed(*std::exchange(m_pendingChange, std::nullopt)); });
        m_pendingChange = what;
    }
}

void MprisNowPlayingProvider::refreshSpotify()
{
    if (m_spotifyRefreshQueued)
        return;
    m_spotifyRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call is sent, so a signal that arrives while GetAll is under way
        // queues another refresh and the last report is not stale.
        m_spotifyRefreshQueued = false;
        if (!m_players.contains(Mpris::SpotifyName))
            return;
        QDBusMessage getAll = QDBusMessage::createMethodCall(Mpris::SpotifyName, Mpris::ObjectPath,
                                                             kPropertiesInterface, QStringLiteral("GetAll"));
        getAll << QString(Mpris::PlayerInterface);
        DBusReply::whenDone(m_bus.asyncCall(getAll, m_options.callTimeoutMs), this, [this](const QDBusMessage &w) {
            const QDBusPendingReply<QVariantMap> reply = w;
            if (reply.isError() || !m_players.contains(Mpris::SpotifyName))
                return;
            Q_EMIT spotifyPlaybackStateChanged(Mpris::spotifyReport(reply.value()));
        });
    });
}

// The callback does not run before this returns, whichever branch is taken. The second value of
// the answer is false when there was no player to ask, and true when there was, even if it replied
// with an error.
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
        // The ticket is drawn now and delivered a turn later, which holds this caller's place
        // among the answers still loading art.
        const quint64 ticket = queueDelivery({std::move(done)});
        QTimer::singleShot(0, this, [this, ticket] { deliver(ticket, Answer{{}, false}); });
        return;
    }
    // Nothing signalled since the last answer: it still holds, the position
    // run on. A player that never signals is asked again now and then.
    const Player player = m_players.value(name);
    const qint64 since = m_clock.elapsed() - player.askedAtMs;
    // A change signal clears props, so properties found here are the player's last word; the age
    // limit covers players that signal nothing.
    if (player.props && since < m_options.answerLifetimeMs) {
        const quint64 ticket = queueDelivery({std::move(done)});
        QTimer::singleShot(0, this, [this, ticket, props = propertiesAfter(*player.props, since)] {
            answerFrom(props, ticket);
        });
        return;
    }
    // A GetAll already on its way answers this caller too: the player
    // replies after every change it signalled before.
    auto waiting = m_answering.find(name);
    if (waiting != m_answering.end()) {
        waiting->append(std::move(done));
        return;
    }
    // Marks a GetAll as under way for this player; finishAnswer() takes the entry out again.
    m_answering.insert(name, {std::move(done)});
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(name, Mpris::ObjectPath, kPropertiesInterface, QStringLiteral("GetAll"));
    getAll << QString(Mpris::PlayerInterface);
    DBusReply::whenDone(m_bus.asyncCall(getAll, m_options.callTimeoutMs), this,
                        [this, name, owner = player.owner](const QDBusMessage &w) { finishAnswer(name, owner, w); });
}

void MprisNowPlayingProvider::finishAnswer(const QString &name, const QString &owner, const QDBusMessage &message)
{
    // All callers that joined this GetAll share one ticket. It is drawn when the reply is in, so a
    // slow player does not hold back answers that were ready earlier. Taking the entry out lets
    // the next request send a new call.
    const quint64 ticket = queueDelivery(m_answering.take(name));
    const QDBusPendingReply<QVariantMap> reply = message;
    if (reply.isError()) {
        // Once per kind of failure, not at every poll.
        const QString error = name + QLatin1Char(' ') + reply.error().message();
        if (error != m_lastGetAllError)
            qCDebug(lcPlatform, "MPRIS GetAll of %s failed: %s", qUtf8Printable(name),
                    qUtf8Printable(reply.error().message()));
        m_lastGetAllError = error;
        deliver(ticket, Answer{{}, true});
        return;
    }
    m_lastGetAllError.clear();
    const QVariantMap props = reply.value();
    auto player = m_players.find(name);
    // A reply from a former owner still answers those who waited for it, but is not stored for the
    // new one.
    if (player != m_players.end() && player->owner == owner) {
        const auto status = props.constFind(QStringLiteral("PlaybackStatus"));
        if (status != props.cend())
            setStatus(name, Mpris::statusFromText(status->toString()));
        // Messages from one sender arrive in order, so a change made after this reply is signalled
        // after it and clears these properties again. The time stored is that of the reply's
        // arrival, from which propertiesAfter() runs the position on.
        player->props = props;
        player->askedAtMs = m_clock.elapsed();
    }
    answerFrom(props, ticket);
}

void MprisNowPlayingProvider::answerFrom(const QVariantMap &props, quint64 ticket)
{
    const auto answerAll = [this, ticket](const Answer &a) { deliver(ticket, a); };
    const NowPlayingInfo info = Mpris::nowPlayingInfo(props);
    const QString url = Mpris::artUrl(props);
    if (url.isEmpty()) {
        answerAll(Answer{info, true});
        return;
    }
    // May call back at once for cached art, which is fine because the ticket already exists. When
    // the art fails, the image is null and the rest of the information still goes out.
    loadArt(url, [info, answerAll](const QImage &image) {
        NowPlayingInfo withArt = info;
        withArt.artwork = image;
        answerAll(Answer{withArt, true});
    });
}

// Reserves the next place in the queue. Each ticket needs its deliver() in the end, or those
// behind it stay stuck; the time-out in loadArt() sees to that for slow art.
quint64 MprisNowPlayingProvider::queueDelivery(QList<AnswerCallback> callers)
{
    m_deliveries.append({++m_nextTicket, false, {}, std::move(callers)});
    return m_nextTicket;
}

void MprisNowPlayingProvider::deliver(quint64 ticket, const Answer &answer)
{
    for (Delivery &d : m_deliveries) {
        if (d.ticket == ticket) {
            d.ready = true;
            d.answer = answer;
            break;
        }
    }
    flushDeliveries();
}

void MprisNowPlayingProvider::flushDeliveries()
{
    // Stops at the first entry that is not ready. With tickets 5, 6 and 7 queued and 6 ready
    // first, nothing leaves; once 5 is ready, 5 and 6 go out together and 7 stays.
    while (!m_deliveries.isEmpty() && m_deliveries.first().ready) {
        // Taken off the list before the callbacks run, since they may ask again and add to it.
        const Delivery d = m_deliveries.takeFirst();
        for (const AnswerCallback &done : d.callers)
            done(d.answer);
    }
}

void MprisNowPlayingProvider::sendCommand(PlaybackCommand command)
{
    QString method;
    switch (command) {
    case PlaybackCommand::play:
        method = QStringLiteral("Play");
        break;
    case PlaybackCommand::pause:
        method = QStringLiteral("Pause");
        break;
    case PlaybackCommand::togglePlayPause:
        method = QStringLiteral("PlayPause");
        break;
    case PlaybackCommand::nextTrack:
        method = QStringLiteral("Next");
        break;
    case PlaybackCommand::previousTrack:
        method = QStringLiteral("Previous");
        break;
    case PlaybackCommand::seekToPosition:
    default:
        // Seeking needs a track id and a position, which a bare command lacks.
        return;
    }
    // The same choice as in answer(), so the command reaches the player whose information is given
    // out.
    const QString name = currentPlayer();
    if (name.isEmpty() || !m_loaded)
        return;
    qCDebug(lcPlatform, "MPRIS %s → %s", qUtf8Printable(method), qUtf8Printable(name));
    // Sent without waiting for a reply; the effect shows through the player's own change signals.
    m_bus.send(QDBusMessage::createMethodCall(name, Mpris::ObjectPath, Mpris::PlayerInterface, method));
}

namespace {
// What a worker found behind a local art address.
struct LocalArt {
    // Path, size and modification time; empty when the file could not be read.
    QString key;
    // The cached image is still the file's.
    bool unchanged = false;
    // Null when `unchanged` is set, as the file is then not read and the caller uses the cached
    // image.
    QImage image;
};

// A file of 2048 bytes changed at 100 s and 5 ns gives "/tmp/a.png|2048|100.5". Keys are just
// compared for equality, so the nanoseconds need no padding.
QString localArtKey(const QString &path, const struct stat &st)
{
    return path + QLatin1Char('|') + QString::number(qint64(st.st_size)) + QLatin1Char('|')
        + QString::number(qint64(st.st_mtim.tv_sec)) + QLatin1Char('.') + QString::number(qint64(st.st_mtim.tv_nsec));
}

// Runs on a pool thread and works on its arguments alone. An empty key in the result tells the
// caller that nothing usable was read.
LocalArt readLocalArt(const QString &path, const QString &cachedKey, qint64 maxBytes)
{
    LocalArt art;
    const QByteArray native = QFile::encodeName(path);
    // Regular files only, opened without blocking: a FIFO or a device could
    // block or never end.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return art;
    struct stat st {
    };
    // Asks about the opened descriptor and not the path, so the checks hold for the very file that
    // is read below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return art;
    }
    const QString key = localArtKey(path, st);
    if (key == cachedKey) {
        ::close(fd);
        art.key = key;
        art.unchanged = true;
        return art;
    }
    QFile file;
    // QFile closes the descriptor itself once this succeeds; until then it has to be closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return art;
    }
    // One byte beyond the limit, so that a file of exactly maxBytes that has grown since fstat()
    // shows up as a size mismatch.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() != qint64(st.st_size))
        return art; // changed under us, or a read error: the next answer tries again
    // Set even when decoding fails, so an unreadable picture is cached as a null image and not
    // decoded again until the file changes.
    art.key = key;
    art.image = NowPlayingArtwork::decode(bytes);
    return art;
}
} // namespace

// The index holds until the next finishArt(), which reorders and trims the cache; later callbacks
// must look it up again.
qsizetype MprisNowPlayingProvider::cachedArtIndex(const QString &url) const
{
    for (qsizetype i = 0; i < m_artCache.size(); ++i) {
        if (m_artCache.at(i).url == url)
            return i;
    }
    return -1;
}

void MprisNowPlayingProvider::loadArt(const QString &url, ArtCallback done)
{
    // A data: address may be megabytes long: it is never parsed as a URL here.
    const bool isData = url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
    const QUrl parsed = isData ? QUrl() : QUrl(url);
    const QString scheme = isData ? QStringLiteral("data") : parsed.scheme().toLower();
    const bool local = scheme == QLatin1String("file");
    const qsizetype cached = cachedArtIndex(url);
    // Remote and data: art never changes behind its address; a local file may.
    if (cached >= 0 && !local) {
        done(m_artCache.at(cached).image);
        return;
    }
    const bool remote = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    // Web addresses need a fetcher; without one they get a null image at once, like unknown
    // schemes.
    if (!local && scheme != QLatin1String("data") && !(remote && m_network)) {
        done({});
        return;
    }
    // One load per address at a time; a caller waits at most the time-out.
    const quint64 id = ++m_artWaiterId;
    auto &waiting = m_artLoading[url];
    waiting.append({id, std::move(done)});
    // Each caller has its own timer, while the load itself goes on and can still fill the cache.
    // The waiter is removed before it is called, so finishArt() does not call it a second time.
    QTimer::singleShot(m_options.downloadTimeoutMs, this, [this, url, id] {
        auto it = m_artLoading.find(url);
        if (it == m_artLoading.end())
            return;
        for (qsizetype i = 0; i < it->size(); ++i) {
            if (it->at(i).id == id) {
                const ArtCallback late = it->takeAt(i).done;
                late({});
                return;
            }
        }
    });
    // The first caller starts the load; those after it just wait for its result.
    if (waiting.size() > 1)
        return;

    const qint64 maxBytes = m_options.maxFileBytes;
    if (local) {
        const QString path = parsed.toLocalFile();
        // The worker compares this key with the file's current one and skips reading and decoding
        // when they match.
        const QString cachedKey = cached >= 0 ? m_artCache.at(cached).key : QString();
        whenReady(this,
                  QtConcurrent::run([path, cachedKey, maxBytes] { return readLocalArt(path, cachedKey, maxBytes); }),
                  [this, url](const LocalArt &art) {
                      // The entry may have been trimmed while the worker looked at the file. Then
                      // there is no image to reuse: the callers get a null one, nothing is kept,
                      // and the next request reads the file.
                      const qsizetype index = art.unchanged ? cachedArtIndex(url) : -1;
                      if (index >= 0)
                          finishArt(url, art.key, m_artCache.at(index).image, true);
                      else
                          finishArt(url, art.key, art.image, !art.key.isEmpty() && !art.unchanged);
                  });
        return;
    }
    if (scheme == QLatin1String("data")) {
        whenReady(this, QtConcurrent::run([url, maxBytes] {
                      const auto bytes = Mpris::dataUrlBytes(url, maxBytes);
                      return bytes ? NowPlayingArtwork::decode(*bytes) : QImage();
                  }),
                  [this, url](const QImage &image) { finishArt(url, url, image, true); });
        return;
    }
    m_network->get(parsed, m_options.maxDownloadBytes, m_options.downloadTimeoutMs, this,
                   [this, url](std::optional<QByteArray> body) {
                       if (!body) {
                           // A failed download is kept as a null image, so the address is not
                           // fetched again at each answer while its entry lasts.
                           finishArt(url, url, {}, true);
                           return;
                       }
                       whenReady(this, QtConcurrent::run([bytes = std::move(*body)] {
                                     return NowPlayingArtwork::decode(bytes);
                                 }),
                                 [this, url](const QImage &image) { finishArt(url, url, image, true); });
                   });
}

void MprisNowPlayingProvider::finishArt(const QString &url, const QString &key, QImage image, bool keep)
{
    // The old entry goes even when the new result is not kept. A kept one moves to the front, so
    // trimming from the back drops those finished longest ago.
    const qsizetype old = cachedArtIndex(url);
    if (old >= 0)
        m_artCache.removeAt(old);
    // A file that could not be read is asked again next time: it may be
    // written just after the player announced it.
    if (keep) {
        m_artCache.prepend({url, key, image});
        qint64 bytes = 0;
        qsizetype kept = 0;
        for (const ArtEntry &e : std::as_const(m_artCache)) {
            bytes += e.image.sizeInBytes();
            // The newest entry stays even if it exceeds the byte budget alone. With a budget of 10
            // MB and images of 4 MB each, the sum reaches 12 at the third, so two are kept.
            if (kept > 0 && (kept >= m_options.artCacheSize || bytes > m_options.artCacheBytes))
                break;
            ++kept;
        }
        m_artCache.resize(kept);
    }
    // Taken out before the calls, so a callback that asks for the same address starts a new load
    // instead of joining a finished one.
    const QList<ArtWaiter> waiters = m_artLoading.take(url);
    for (const ArtWaiter &w : waiters)
        w.done(image);
}
