#pragma once

#include "DropActionID.h"
#include "DropConfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class SettingsStore;

// The user's drop-action settings, kept under "drop_actions_config_v1".
// Every assignment stores the record and notifies, equal or not.
class DropActionsSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList enabledActionsRaw READ enabledActionsRaw NOTIFY enabledActionsChanged)
    // Folder paths, absolute.
    Q_PROPERTY(QString shelfFolder READ shelfFolder WRITE setShelfFolder NOTIFY shelfFolderChanged)
    Q_PROPERTY(QString copyFolder READ copyFolder WRITE setCopyFolder NOTIFY copyFolderChanged)
    Q_PROPERTY(QString moveFolder READ moveFolder WRITE setMoveFolder NOTIFY moveFolderChanged)
    // "png", "jpg", "tiff" or "bmp"; other texts convert to PNG.
    Q_PROPERTY(
        QString imageConvertFormat READ imageConvertFormat WRITE setImageConvertFormat NOTIFY imageConvertFormatChanged)

public:
    // Loaded from `store` (kept by reference, may be null: then in memory
    // only), with defaults inside `desktopFolder`.
    DropActionsSettings(SettingsStore *store, const QString &desktopFolder, QObject *parent = nullptr);

    // XDG_DESKTOP_DIR, else the home folder.
    static QString defaultDesktopFolder();
    // As given, cleaned.
    QString desktopFolder() const { return m_desktopFolder; }

    QList<DropActionID> enabledActions() const { return m_config.enabledActions; }
    void setEnabledActions(const QList<DropActionID> &actions);
    QStringList enabledActionsRaw() const;
    QString shelfFolder() const { return m_config.shelfFolder; }
    void setShelfFolder(const QString &path);
    QString copyFolder() const { return m_config.copyFolder; }
    void setCopyFolder(const QString &path);
    QString moveFolder() const { return m_config.moveFolder; }
    void setMoveFolder(const QString &path);
    QString imageConvertFormat() const { return m_config.imageConvertFormat; }
    void setImageConvertFormat(const QString &format);
    DropConfig config() const { return m_config; }

    // Writes the current settings under "drop_actions_config_v1".
    void save();
    // Takes over the record another process stored, if `keys` (changed in
    // the store) name it; signals what differs. A record removed or not
    // readable leaves the settings in use as they are.
    void followStore(const QStringList &keys);

Q_SIGNALS:
    void enabledActionsChanged();
    void shelfFolderChanged();
    void copyFolderChanged();
    void moveFolderChanged();
    void imageConvertFormatChanged();

private:
    void load();

    SettingsStore *m_store = nullptr;
    QString m_desktopFolder;
    DropConfig m_config;
};
