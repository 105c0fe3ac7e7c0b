/*
 * Keeps the drop-action settings in memory and mirrors them to a settings store as one encoded
 * record. The constructor starts from the defaults and lets a stored record override them; each
 * setter then changes one field, writes the whole record and signals. followStore() goes the other
 * way and takes in a record written elsewhere. Without a store the same calls work in memory only.
 */
#include "DropActionsSettings.h"

#include "Log.h"
#include "SettingsStore.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>

DropActionsSettings::DropActionsSettings(SettingsStore *store, const QString &desktopFolder, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_desktopFolder(QDir::cleanPath(desktopFolder))
    , m_config(DropConfigCodec::defaults(desktopFolder))
{
    // m_config already holds the defaults here; load() needs them as the fallback for fields the
    // record lacks or has unusable.
    load();
}

QString DropActionsSettings::defaultDesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() : desktop;
}

void DropActionsSettings::setEnabledActions(const QList<DropActionID> &actions)
{
    m_config.enabledActions = actions;
    save();
    Q_EMIT enabledActionsChanged();
}

QStringList DropActionsSettings::enabledActionsRaw() const
{
    QStringList raw;
    for (DropActionID id : m_config.enabledActions)
        raw.append(DropActions::rawValue(id));
    return raw;
}

void DropActionsSettings::setShelfFolder(const QString &path)
{
    // Cleaned but not made absolute: decode() swaps a relative path for its fallback, so callers
    // must pass an absolute one.
    m_config.shelfFolder = QDir::cleanPath(path);
    save();
    Q_EMIT shelfFolderChanged();
}

void DropActionsSettings::setCopyFolder(const QString &path)
{
    m_config.copyFolder = QDir::cleanPath(path);
    save();
    Q_EMIT copyFolderChanged();
}

void DropActionsSettings::setMoveFolder(const QString &path)
{
    m_config.moveFolder = QDir::cleanPath(path);
    save();
    Q_EMIT moveFolderChanged();
}

void DropActionsSettings::setImageConvertFormat(const QString &format)
{
    m_config.imageConvertFormat = format;
    save();
    Q_EMIT imageConvertFormatChanged();
}

void DropActionsSettings::load()
{
    if (!m_store)
        return;
    const auto bytes = m_store->data(DropConfigCodec::kConfigKey);
    if (!bytes)
        return;
    const auto loaded = DropConfigCodec::decode(*bytes, m_config);
    if (!loaded) {
        // Left stored as it is until the next change replaces it.
        qCDebug(lcDropActions) << "stored drop-action settings are not a JSON object; using the defaults";
        return;
    }
    m_config = *loaded;
    // Writes the decoded form back, so entries that decode() dropped or replaced leave the store
    // too.
    save();
    Q_EMIT enabledActionsChanged();
    Q_EMIT shelfFolderChanged();
    Q_EMIT copyFolderChanged();
    Q_EMIT moveFolderChanged();
    Q_EMIT imageConvertFormatChanged();
}

void DropActionsSettings::followStore(const QStringList &keys)
{
    if (!m_store || !keys.contains(DropConfigCodec::kConfigKey))
        return;
    const auto bytes = m_store->data(DropConfigCodec::kConfigKey);
    const auto loaded = bytes ? DropConfigCodec::decode(*bytes, m_config) : std::nullopt;
    if (!loaded)
        return;
    // The new record is in place before the first signal, so a slot reads only new values. It is
    // not saved: the store already holds it, and a write here would answer another process's write
    // with one more.
    const DropConfig old = std::exchange(m_config, *loaded);
    if (old.enabledActions != m_config.enabledActions)
        Q_EMIT enabledActionsChanged();
    if (old.shelfFolder != m_config.shelfFolder)
        Q_EMIT shelfFolderChanged();
    if (old.copyFolder != m_config.copyFolder)
        Q_EMIT copyFolderChanged();
    if (old.moveFolder != m_config.moveFolder)
        Q_EMIT moveFolderChanged();
    if (old.imageConvertFormat != m_config.imageConvertFormat)
        Q_EMIT imageConvertFormatChanged();
}

void DropActionsSettings::save()
{
    if (m_store)
        m_store->setData(DropConfigCodec::kConfigKey, DropConfigCodec::encode(m_config));
}
