// A small MPRIS 2 player for tests: owns the bus name it is given, reports
// the track it was started with, records the commands it receives and lets
// the test change its state through io.brimlet.FakeMprisPlayer.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

// The state shared by the three D-Bus adaptors below, which are its children, so registering this
// one object exports their interfaces on one path. The fields are plain: writing one tells no
// client, and whoever changes a value decides whether to signal it.
class FakePlayer : public QObject
{
    Q_OBJECT
public:
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    // In microseconds, the MPRIS unit, so 90 s is 90000000.
    qlonglong position = 0;
    // Grows in the order of the calls and is not cleared while the process runs.
    QStringList commands;
    // How often the metadata was read: once per GetAll.
    int metadataReads = 0;

    // Qt's adaptors do not send PropertiesChanged by themselves, so the signal is built by hand.
    // The new value travels in the map and the list of invalidated names stays empty, so a
    // listener need not read the property back. This does not store the value; the caller does
    // that first.
    void changed(const QString &property, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{property, value}} << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }
    void setStatus(const QString &s)
    {
        // Stored before the signal goes out, so a client that reads the property in response gets
        // the new value. Setting the same status again still signals.
        status = s;
        changed(QStringLiteral("PlaybackStatus"), s);
    }
    void command(const QString &name) { commands << name; }
};

// The MPRIS root interface, answered with fixed values that do not touch the player's state.
class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
public:
    explicit RootAdaptor(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }
    QString identity() const { return QStringLiteral("Fake Player"); }
    bool no() const { return false; }
public Q_SLOTS:
    void Raise() { }
    void Quit() { QCoreApplication::quit(); }
};

// The interface a media client talks to. Reads come straight from FakePlayer, and each slot first
// records its name there. Play, Pause and PlayPause then change the status as well, which signals
// it.
class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(bool CanControl READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
public:
    explicit PlayerAdaptor(FakePlayer *player)
        : QDBusAbstractAdaptor(player)
        , m_player(player)
    {
    }
    QString playbackStatus() const { return m_player->status; }
    QVariantMap metadata() const
    {
        // The getter is const, but the count lives in the object m_player points to, so it can
        // still change. A Get of Metadata alone counts here too, not just a GetAll.
        ++m_player->metadataReads;
        return m_player->metadata;
    }
    qlonglong position() const { return m_player->position; }
    double rate() const { return 1.0; } // MPRIS keeps the rate while paused
    bool yes() const { return true; }
public Q_SLOTS:
    void Play()
    {
        m_player->command(QStringLiteral("Play"));
        m_player->setStatus(QStringLiteral("Playing"));
    }
    void Pause()
    {
        m_player->command(QStringLiteral("Pause"));
        m_player->setStatus(QStringLiteral("Paused"));
    }
    void PlayPause()
    {
        m_player->command(QStringLiteral("PlayPause"));
        // Any status but Playing turns into Playing, so a stopped player starts just like a paused
        // one.
        m_player->setStatus(m_player->status == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                                         : QStringLiteral("Playing"));
    }
    // From here on a command only leaves its name in the record. Arguments are dropped, and
    // status, position and metadata stay as they are; a test that wants an effect makes it through
    // ControlAdaptor.
    void Stop() { m_player->command(QStringLiteral("Stop")); }
    void Next() { m_player->command(QStringLiteral("Next")); }
    void Previous() { m_player->command(QStringLiteral("Previous")); }
    void Seek(qlonglong) { m_player->command(QStringLiteral("Seek")); }
    void SetPosition(const QDBusObjectPath &, qlonglong) { m_player->command(QStringLiteral("SetPosition")); }

private:
    // Also the adaptor's QObject parent, which deletes it, so the pointer holds for the adaptor's
    // whole life.
    FakePlayer *m_player;
};

// The test's own side of the player. Changes made here are not recorded as commands, so Commands()
// lists only calls that arrived on the Player interface.
class ControlAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.brimlet.FakeMprisPlayer")
public:
    explicit ControlAdaptor(FakePlayer *player)
        : QDBusAbstractAdaptor(player)
        , m_player(player)
    {
    }
public Q_SLOTS:
    // The text is passed on unchecked, so a test can also report a status that MPRIS does not
    // define.
    void SetPlaybackStatus(const QString &status) { m_player->setStatus(status); }
    void SetMetadata(const QVariantMap &metadata)
    {
        // Replaces the whole map: a key missing from the new one is gone, mpris:trackid included.
        m_player->metadata = metadata;
        m_player->changed(QStringLiteral("Metadata"), metadata);
    }
    // As playing moves it: no signal.
    void SetPosition(qlonglong position) { m_player->position = position; }
    // As a seek moves it: the Seeked signal.
    void SeekTo(qlonglong position)
    {
        // Set before Seeked is sent, so a client that then reads Position gets the same number.
        // MPRIS leaves Position out of PropertiesChanged, which is why this does not go through
        // changed().
        m_player->position = position;
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
        signal << position;
        QDBusConnection::sessionBus().send(signal);
    }
    // Reading does not empty the list, so a later call returns the earlier commands again.
    QStringList Commands() const { return m_player->commands; }
    int MetadataReads() const { return m_player->metadataReads; }
    // `count` PropertiesChanged at once, each with a new title, the way a
    // misbehaving player floods the bus.
    void Flood(int count)
    {
        // Flood(3) sends "Flood 1", "Flood 2" and "Flood 3" without going back to the event loop
        // in between. Each signal carries the full map, the other keys unchanged, and the last
        // title stays. A count of 0 or less sends nothing.
        for (int i = 1; i <= count; ++i) {
            m_player->metadata.insert(QStringLiteral("xesam:title"), QStringLiteral("Flood %1").arg(i));
            m_player->changed(QStringLiteral("Metadata"), m_player->metadata);
        }
    }
    // Put off until control is back in the event loop, so this call can return before the process
    // starts to quit.
    void Quit() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

private:
    FakePlayer *m_player;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Bus name"), QStringLiteral("name"));
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("Title"), QStringLiteral("text"));
    const QCommandLineOption artist(QStringLiteral("artist"), QStringLiteral("Artist (repeatable)"),
                                    QStringLiteral("text"));
    const QCommandLineOption album(QStringLiteral("album"), QStringLiteral("Album"), QStringLiteral("text"));
    const QCommandLineOption length(QStringLiteral("length"), QStringLiteral("Length in µs"), QStringLiteral("us"));
    const QCommandLineOption position(QStringLiteral("position"), QStringLiteral("Position in µs"),
                                      QStringLiteral("us"));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("PlaybackStatus"),
                                    QStringLiteral("status"), QStringLiteral("Stopped"));
    const QCommandLineOption artUrl(QStringLiteral("art-url"), QStringLiteral("mpris:artUrl"), QStringLiteral("url"));
    parser.addOptions({name, title, artist, album, length, position, status, artUrl});
    parser.process(app);

    auto *player = new FakePlayer;
    // The adaptors need no variables, as the player owns them. They have to be attached before
    // registerObject() exports the player.
    new RootAdaptor(player);
    new PlayerAdaptor(player);
    new ControlAdaptor(player);
    player->status = parser.value(status);
    // A missing or non-numeric position gives 0.
    player->position = parser.value(position).toLongLong();
    QVariantMap &md = player->metadata;
    // D-Bus clients expect an object path here, not a string. The id is the same for any title, so
    // a new title set by Flood() does not look like a new track id.
    md.insert(QStringLiteral("mpris:trackid"),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/io/brimlet/track/1"))));
    // An option that was not given leaves its key out altogether, so a test can also present a
    // track without a title, artist or length.
    if (parser.isSet(title))
        md.insert(QStringLiteral("xesam:title"), parser.value(title));
    // xesam:artist is a list of strings even for one name; --artist A --artist B gives A and B in
    // that order.
    if (parser.isSet(artist))
        md.insert(QStringLiteral("xesam:artist"), parser.values(artist));
    if (parser.isSet(album))
        md.insert(QStringLiteral("xesam:album"), parser.value(album));
    // Stored as a 64-bit integer, the D-Bus type MPRIS uses for lengths.
    if (parser.isSet(length))
        md.insert(QStringLiteral("mpris:length"), parser.value(length).toLongLong());
    if (parser.isSet(artUrl))
        md.insert(QStringLiteral("mpris:artUrl"), parser.value(artUrl));

    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes first, then the name, so a client that waits for the name finds the player
    // already in place and filled in. If the object cannot be registered, the name is not
    // requested.
    if (!bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), player)
        || !bus.registerService(parser.value(name))) {
        std::fprintf(stderr, "fake_mpris_player: cannot register %s\n", qPrintable(parser.value(name)));
        return 1;
    }
    const int rc = app.exec();
    // Takes the adaptors with it, while the application object still exists.
    delete player;
    return rc;
}

#include "fake_mpris_player.moc"
