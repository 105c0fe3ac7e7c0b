/*
 * Converts the drop-action settings to and from a compact JSON object and supplies their defaults.
 * encode() writes the whole record; decode() judges each field alone and takes the fallback for an
 * unusable one, so one bad value does not cost the rest. Only bytes that do not parse as an object
 * give nothing.
 */
#include "DropConfig.h"

#include "StoredJson.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// Shared by encode() and decode(): after a key is renamed, records already stored lose that field
// to the fallback.
const auto kEnabled = QStringLiteral("enabledActions");
const auto kShelf = QStringLiteral("shelfFolderPath");
const auto kCopy = QStringLiteral("copyFolderPath");
const auto kMove = QStringLiteral("moveFolderPath");
const auto kFormat = QStringLiteral("imageConvertFormat");

QString folderOr(const QJsonObject &o, const QString &key, const QString &fallback)
{
    const auto path = StoredJson::string(o, key);
    // A relative path would resolve against whatever folder Brimlet was
    // started in.
    if (!path || !path->startsWith(QLatin1Char('/')))
        return fallback;
    return QDir::cleanPath(*path);
}
} // namespace

namespace DropConfigCodec {

DropConfig defaults(const QString &desktopFolder)
{
    const QString desktop = QDir::cleanPath(desktopFolder);
    // The shelf path is cleaned again after joining: with the desktop at "/", the join gives
    // "//Brimlet Shelf", which becomes "/Brimlet Shelf".
    return DropConfig{
        {DropActionID::SendToDevice, DropActionID::Zip, DropActionID::Unzip},
        QDir::cleanPath(desktop + QStringLiteral("/Brimlet Shelf")),
        desktop,
        desktop,
        QStringLiteral("png"),
    };
}

QByteArray encode(const DropConfig &config)
{
    QJsonArray actions;
    for (DropActionID id : config.enabledActions)
        actions.append(DropActions::rawValue(id));
    QJsonObject o;
    o.insert(kEnabled, actions);
    o.insert(kShelf, config.shelfFolder);
    o.insert(kCopy, config.copyFolder);
    o.insert(kMove, config.moveFolder);
    o.insert(kFormat, config.imageConvertFormat);
    return StoredJson::compact(o);
}

std::optional<DropConfig> decode(const QByteArray &bytes, const DropConfig &fallback)
{
    const auto object = StoredJson::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const QJsonObject &o = *object;

    DropConfig c = fallback;
    const QJsonValue actions = o.value(kEnabled);
    if (actions.isArray()) {
        // An empty array therefore means no actions, while a missing or non-array value keeps the
        // fallback's. Order is kept and repeats are dropped: ["airDrop", 5, "airDrop"] gives
        // SendToDevice alone.
        c.enabledActions.clear();
        const QJsonArray array = actions.toArray();
        for (const QJsonValue &v : array) {
            const auto id = v.isString() ? DropActions::fromRawValue(v.toString()) : std::nullopt;
            if (id && !c.enabledActions.contains(*id))
                c.enabledActions.append(*id);
        }
    }
    c.shelfFolder = folderOr(o, kShelf, fallback.shelfFolder);
    c.copyFolder = folderOr(o, kCopy, fallback.copyFolder);
    c.moveFolder = folderOr(o, kMove, fallback.moveFolder);
    // Not checked against the known formats: an unknown text is kept as it is.
    if (const auto format = StoredJson::string(o, kFormat))
        c.imageConvertFormat = *format;
    return c;
}

} // namespace DropConfigCodec
