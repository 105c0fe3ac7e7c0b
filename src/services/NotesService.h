#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class SettingsStore;

// One stored note.
struct NoteItem {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QDateTime createdDate MEMBER createdDate)
    Q_PROPERTY(QDateTime modifiedDate MEMBER modifiedDate)
public:
    QUuid id;
    QString title;
    QString body;
    QDateTime createdDate;
    QDateTime modifiedDate;
    bool operator==(const NoteItem &) const = default;

    // Nothing unless all five members are there with their JSON types.
    static std::optional<NoteItem> fromJson(const QJsonObject &o);
    // A whole stored list, or nothing if any element fails.
    static std::optional<QList<NoteItem>> listFromJson(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(NoteItem)

// The notes stored under "notes_v1", read once at creation, most recently
// modified first. Nothing writes them.
class NotesService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<NoteItem> notes READ notes NOTIFY notesChanged)
public:
    explicit NotesService(SettingsStore &store, QObject *parent = nullptr);

    const QString storageKey = QStringLiteral("notes_v1");

    QList<NoteItem> notes() const { return m_notes; }

Q_SIGNALS:
    void notesChanged();

private:
    void load(SettingsStore &store);

    QList<NoteItem> m_notes;
};
