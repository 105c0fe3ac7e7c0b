/*
 * Loads a stored JSON array of notes at construction and publishes it in sorted order. load()
 * fetches the bytes, NoteItem's parsers convert them, and a single bad element rejects the whole
 * array, leaving the list empty.
 */
#include "NotesService.h"

#include "SettingsStore.h"
#include "StoredJson.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

std::optional<NoteItem> NoteItem::fromJson(const QJsonObject &o)
{
    const auto id = StoredJson::uuid(o, QStringLiteral("id"));
    const auto title = StoredJson::string(o, QStringLiteral("title"));
    const auto body = StoredJson::string(o, QStringLiteral("body"));
    const auto created = StoredJson::date(o, QStringLiteral("createdDate"));
    const auto modified = StoredJson::date(o, QStringLiteral("modifiedDate"));
    if (!id || !title || !body || !created || !modified)
        return std::nullopt;
    // Filled by position: swapping title and body, or the two dates, would still compile.
    return NoteItem{*id, *title, *body, *created, *modified};
}

std::optional<QList<NoteItem>> NoteItem::listFromJson(const QByteArray &bytes)
{
    const auto array = StoredJson::parseArray(bytes);
    if (!array)
        return std::nullopt;
    QList<NoteItem> notes;
    notes.reserve(array->size());
    for (const QJsonValue &v : *array) {
        if (!v.isObject())
            return std::nullopt;
        auto note = fromJson(v.toObject());
        if (!note)
            return std::nullopt;
        notes.append(std::move(*note));
    }
    return notes;
}

NotesService::NotesService(SettingsStore &store, QObject *parent)
    : QObject(parent)
{
    // storageKey has its value by now, since member initialisers run before the constructor body.
    load(store);
}

void NotesService::load(SettingsStore &store)
{
    const auto bytes = store.data(storageKey);
    if (!bytes)
        return;
    auto notes = NoteItem::listFromJson(*bytes);
    if (!notes)
        return;
    // Notes with equal modification dates keep their stored order.
    std::stable_sort(notes->begin(), notes->end(),
                     [](const NoteItem &a, const NoteItem &b) { return a.modifiedDate > b.modifiedDate; });
    m_notes = std::move(*notes);
    // Emitted during construction, before outside code can connect; users read the first list
    // through notes().
    Q_EMIT notesChanged();
}
