#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <variant>

// Brimlet's settings: typed values under string keys, kept in one
// JSON file and written atomically on every set. Reads never guess a type:
// asking for a Boolean under a key that holds a string gives nothing.
// A file that cannot be read is kept beside it (".corrupt") before
// anything replaces it; one that cannot be kept is never replaced.
//
// Several processes may hold a store on one file: each set or remove
// locks "<path>.lock", takes in what the others wrote since, applies its
// one change and writes, so no process erases another's keys.
struct SettingsLockWait;

class SettingsStore
{
public:
    using Value = std::variant<bool, qint64, double, QString, QByteArray>;

    // An in-memory domain (tests).
    SettingsStore();
    // A domain backed by the file at `path`; a missing file is an empty domain.
    explicit SettingsStore(const QString &path);
    ~SettingsStore();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // $XDG_CONFIG_HOME/brimlet/settings.json
    static QString defaultPath();

    bool contains(const QString &key) const;
    std::optional<Value> value(const QString &key) const;

    std::optional<bool> boolValue(const QString &key) const;
    // An integer or a double.
    std::optional<double> number(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;

    // The integer reading: a number (truncated), a numeric text or a
    // Boolean converts; anything else is absent.
    std::optional<qint64> integerReading(const QString &key) const;
    // The text reading: a string, or a stored number as its decimal text.
    std::optional<QString> textReading(const QString &key) const;

    void setBool(const QString &key, bool v) { set(key, v); }
    void setInteger(const QString &key, qint64 v) { set(key, v); }
    void setDouble(const QString &key, double v) { set(key, v); }
    void setString(const QString &key, const QString &v) { set(key, v); }
    void setData(const QString &key, const QByteArray &v) { set(key, v); }
    void set(const QString &key, Value v);
    void remove(const QString &key);

    // Takes in the file when it changed since this store last read or
    // wrote it. Returns the keys added, removed or changed, sorted; nothing
    // when the file is as this store left it or cannot be read (the values
    // in memory stay).
    QStringList reload();

    QString path() const { return m_path; }
    // False after the last write to the file failed.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

    // The file format, exposed for tests.
    static QByteArray serialize(const std::map<QString, Value> &values);
    // Nothing when the bytes are not a settings file; values that cannot
    // be read are left out (their keys added to `dropped`).
    static std::optional<std::map<QString, Value>> parse(const QByteArray &bytes, QStringList *dropped = nullptr);

    // A settings file larger than this is not read.
    static constexpr qint64 kMaxFileSize = 16 << 20;
    // How long a set waits for another process's lock before writing anyway.
    static constexpr int kLockWaitMs = 200;

    // What stat says of the file: a different answer means someone
    // replaced or rewrote it.
    struct FileIdentity {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeSec = 0;
        qint64 mtimeNsec = 0;
        friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    };

private:
    enum class Refresh { Load, BeforeWrite, Reload };

    static std::optional<Value> decodeValue(const QJsonValue &stored);
    void refresh(Refresh mode);
    void remember(const FileIdentity &seen, int fd);
    void rememberFileAsWritten();
    void change(const QString &key, const std::optional<Value> &v);
    void write();
    int lockFile();

    QString m_path;
    std::map<QString, Value> m_values;
    bool m_lastWriteOk = true;
    // The file could not be read nor kept aside: it is never replaced.
    bool m_writeBlocked = false;
    // Changes no write has saved yet; they outlive taking in the file.
    std::map<QString, std::optional<Value>> m_unsaved;
    // Keys another process changed that a set took in before any reload
    // could name them; the next reload names them.
    QSet<QString> m_takenIn;
    // The file as this store last read or wrote it.
    FileIdentity m_seen;
    // Held open so its inode number cannot be reused by a later file,
    // which could then look unchanged.
    int m_seenFd = -1;
    // A wait for the lock that ran out and goes on on its own: until it
    // ends or a set finds the lock free, sets do not wait again.
    std::shared_ptr<SettingsLockWait> m_abandonedWait;
};
