#pragma once

#include "ApplicationCatalog.h"
#include "Archives.h"
#include "ChoiceMenu.h"
#include "DeviceShare.h"
#include "DropActionID.h"
#include "DropActionsSettings.h"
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

// Runs the actions on dropped files, each with the settings in force when
// it starts, and keeps the last one's status text (every assignment
// notifies, equal or not). The drag itself is the app's DragSession.
class DropActionsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastStatus READ lastStatus WRITE setLastStatus NOTIFY lastStatusChanged)
    // The settings the actions run with, for the views that show or edit them.
    Q_PROPERTY(DropActionsSettings *settings READ settings CONSTANT)

public:
    // Settings in memory only, on the user's desktop folder; no backends.
    explicit DropActionsService(QObject *parent = nullptr);
    // Settings loaded from `store` (kept by reference, may be null), with
    // defaults inside `desktopFolder`.
    DropActionsService(SettingsStore *store, const QString &desktopFolder, DropActionBackends backends,
                       QObject *parent = nullptr);
    ~DropActionsService() override;

    DropActionsSettings *settings() { return &m_settings; }
    const DropActionsSettings *settings() const { return &m_settings; }

    QString lastStatus() const { return m_lastStatus; }
    void setLastStatus(const QString &status);

    // Runs one action on the dropped files. Returns at once; the outcome
    // lands in lastStatus when the action has finished.
    void perform(DropActionID action, const QList<QUrl> &files);

    // Removes the hidden temporaries a Brimlet killed mid-copy or mid-zip
    // left in the folders the actions write to: once, by the process that
    // runs the actions, at its start. Off the UI thread and off the pool:
    // the folders may be on a slow or hung file system.
    void removeLeftovers();

Q_SIGNALS:
    void lastStatusChanged();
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
    static Outcome convertImages(const QStringList &files, const QString &formatSetting,
                                 const std::atomic_bool *cancel);
    static Outcome moveToTrash(const QStringList &files);
    // The bodies that ask the desktop, on this thread.
    void showOpenWithMenu(const QStringList &paths);
    void openWithApp(const DesktopApplication &app, const QStringList &paths);
    void openEachWithDefault(DropActionID action, const QStringList &paths,
                             const QList<std::optional<DesktopApplication>> &defaults);
    void addToMusic(const QStringList &paths);
    void sendToDevice(const QList<QUrl> &files);
    void ejectVolumes(const QStringList &paths);

    DropActionsSettings m_settings;
    DropActionBackends m_backends;
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_pool;

    QString m_lastStatus;
};
