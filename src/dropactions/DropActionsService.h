#pragma once

#include "ApplicationCatalog.h"
#include "Archives.h"
#include "ChoiceMenu.h"
#include "DeviceShare.h"
#include "DropActionID.h"
#include "DropConfig.h"
#include "VolumeEjector.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class SettingsStore;

// What the actions run on. Any of them may be missing: the actions that
// need it then fail with "not available".
struct DropActionBackends {
    std::unique_ptr<ApplicationCatalog> applications;
    std::unique_ptr<DeviceShare> share;
    std::unique_ptr<VolumeEjector> ejector;
    std::unique_ptr<ChoiceMenu> menu;
    Archives::Tools tools;
};

// Runs the actions on dropped files and keeps the last one's status text,
// and the user's drop-action settings. Every assignment notifies, equal or
// not; assigning a setting also stores it. The drag itself is the app's
// DragSession.
class DropActionsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastStatus READ lastStatus WRITE setLastStatus NOTIFY lastStatusChanged)
    Q_PROPERTY(QStringList enabledActionsRaw READ enabledActionsRaw NOTIFY enabledActionsChanged)
    // Folder paths, absolute.
    Q_PROPERTY(QString shelfFolder READ shelfFolder WRITE setShelfFolder NOTIFY shelfFolderChanged)
    Q_PROPERTY(QString copyFolder READ copyFolder WRITE setCopyFolder NOTIFY copyFolderChanged)
    Q_PROPERTY(QString moveFolder READ moveFolder WRITE setMoveFolder NOTIFY moveFolderChanged)
    // "png", "jpg", "tiff" or "bmp"; other texts convert to PNG.
    Q_PROPERTY(QString imageConvertFormat READ imageConvertFormat WRITE setImageConvertFormat NOTIFY
                   imageConvertFormatChanged)

public:
    // Settings in memory only, on the user's desktop folder; no backends.
    explicit DropActionsService(QObject *parent = nullptr);
    // Settings loaded from `store` (kept by reference, may be null), with
    // defaults inside `desktopFolder`.
    DropActionsService(SettingsStore *store, const QString &desktopFolder, DropActionBackends backends,
                       QObject *parent = nullptr);
    ~DropActionsService() override;

    // XDG_DESKTOP_DIR, else the home folder.
    static QString defaultDesktopFolder();

    QString lastStatus() const { return m_lastStatus; }
    void setLastStatus(const QString &status);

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
    using Config = DropConfig;
    Config config() const { return m_config; }

    // Runs one action on the dropped files. Returns at once; the outcome
    // lands in lastStatus when the action has finished.
    void perform(DropActionID action, const QList<QUrl> &files);

    // Writes the current settings under "drop_actions_config_v1".
    void saveConfig();

Q_SIGNALS:
    void lastStatusChanged();
    void enabledActionsChanged();
    void shelfFolderChanged();
    void copyFolderChanged();
    void moveFolderChanged();
    void imageConvertFormatChanged();
    // After lastStatus has been set for a perform.
    void actionFinished(DropActionID action, const QString &status);

private:
    // How one action body ended: with its own text, without one, or failed
    // with a description.
    struct Outcome {
        enum Kind { OwnText, NoText, Failed } kind = NoText;
        QString text;
        static Outcome own(const QString &t) { return {OwnText, t}; }
        static Outcome none() { return {NoText, {}}; }
        static Outcome failure(const QString &t) { return {Failed, t}; }
    };
    void loadConfig();
    // Off the UI thread and off the pool: the folders may be on a slow or
    // hung file system.
    void removeLeftovers(const QString &desktopFolder);
    void finish(DropActionID action, const Outcome &outcome);
    // Runs `job` on the pool; its outcome becomes the status on this
    // thread, and `afterSuccess` runs once it is set.
    void runOnWorker(DropActionID action, std::function<Outcome()> job, std::function<void()> afterSuccess = {});
    void showFolder(const QString &folder);
    // The bodies that run on the pool: plain functions of what they are given.
    static void ensureShelfFolder(const QString &folder);
    static Outcome saveToShelf(const QStringList &files, const QString &shelfFolder, const std::atomic_bool *cancel);
    static Outcome copyFiles(const QStringList &files, const QString &folder, const std::atomic_bool *cancel);
    static Outcome moveFiles(const QStringList &files, const QString &folder, const std::atomic_bool *cancel);
    static Outcome zipFiles(const QStringList &files, const Archives::Tools &tools);
    static Outcome unzipArchives(const QStringList &files, const Archives::Tools &tools);
    static Outcome convertImages(const QStringList &files, const QString &formatSetting, const std::atomic_bool *cancel);
    static Outcome moveToTrash(const QStringList &files);
    // The bodies that ask the desktop, on this thread.
    void showOpenWithMenu(const QStringList &paths);
    void openWithApp(const DesktopApplication &app, const QStringList &paths);
    void openEachWithDefault(DropActionID action, const QStringList &paths,
                             const QList<std::optional<DesktopApplication>> &defaults);
    void addToMusic(const QStringList &paths);
    void sendToDevice(const QList<QUrl> &files);
    void ejectVolumes(const QStringList &paths);

    SettingsStore *m_store = nullptr;
    DropActionBackends m_backends;
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_pool;

    QString m_lastStatus;
    DropConfig m_config;
};
