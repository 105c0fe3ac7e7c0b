/*
 * Runs a drop action on a set of files and reports how it ended. perform() cleans the paths, takes
 * a copy of the settings and sends the action either to a worker thread or to one of the backends
 * for applications, menus, devices and volumes. Worker jobs return an Outcome and do not touch the
 * service; their results come back through a QFutureWatcher on the service's own thread. The paths
 * meet in finish(), which builds the status text and emits the signals. One shared cancel flag,
 * set in the destructor, stops running copies and processes.
 */
#include "DropActionsService.h"

#include "ApplicationCatalog.h"
#include "ChoiceMenu.h"
#include "DeviceShare.h"
#include "FileOps.h"
#include "ImageConvert.h"
#include "Log.h"
#include "UriList.h"
#include "VolumeEjector.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <thread>

namespace {
const auto kNotAvailable = QStringLiteral("not available");
// Keeps the Open With menu short; the device menu has no such limit.
constexpr int kMaxMenuItems = 10;

QString count(qsizetype n)
{
    return QString::number(n);
}
} // namespace

// Without a store or backends the file actions still run, while those that need a missing backend
// report a failure.
DropActionsService::DropActionsService(QObject *parent)
    : DropActionsService(nullptr, DropActionsSettings::defaultDesktopFolder(), DropActionBackends{}, parent)
{
}

DropActionsService::DropActionsService(SettingsStore *store, const QString &desktopFolder, DropActionBackends backends,
                                       QObject *parent)
    : QObject(parent)
    , m_settings(store, desktopFolder, this)
    , m_backends(std::move(backends))
{
    // Each running action holds a thread; a few at once is plenty.
    m_pool.setMaxThreadCount(4);
    // Replaces any flag the caller put into the tools, so zip and unzip stop on the same signal as
    // the copies.
    m_backends.tools.cancel = m_cancel;
}

void DropActionsService::removeLeftovers()
{
    // Read here, on the calling thread, so that the new thread works on its own copy of the folder
    // list and never reaches into the service.
    const DropConfig config = m_settings.config();
    // A Brimlet that was killed mid-copy or mid-zip leaves hidden
    // temporaries behind; a day old, they belong to no running copy.
    QStringList folders{config.shelfFolder, config.copyFolder, config.moveFolder, m_settings.desktopFolder()};
    // Several settings may name the same folder, which then needs only one pass.
    folders.removeDuplicates();
    // A thread of its own that nothing waits for: a folder on a hung
    // network mount must not keep Brimlet from quitting.
    std::thread([folders, cancel = m_cancel] {
        // The flag is looked at between folders. The thread may outlive the service, which is why
        // it holds a share of the flag and not a bare pointer.
        for (const QString &folder : folders) {
            if (cancel->load())
                return;
            FileOps::removeStaleTemporaries(folder, std::chrono::hours(24));
        }
    }).detach();
}

DropActionsService::~DropActionsService()
{
    // Running copies and processes stop (and clean up after themselves);
    // jobs hold only copies of what they need besides the flag.
    m_cancel->store(true);
    // Jobs hold bare pointers to the cancel flag and to the application catalog, so none may still
    // be running when the members are destroyed.
    m_pool.waitForDone();
}

// Emits even when the text is the same as before, so two equal results in a row both notify.
void DropActionsService::setLastStatus(const QString &status)
{
    m_lastStatus = status;
    Q_EMIT lastStatusChanged();
}

// Turns an outcome into the status line: own text is used as it is, no text gives the title with
// "done", and a failure gives, for example, "Copy failed: no local files".
void DropActionsService::finish(DropActionID action, const Outcome &outcome)
{
    const QString title = DropActions::title(action);
    QString status;
    switch (outcome.kind) {
    case Outcome::OwnText:
        status = outcome.text;
        break;
    case Outcome::NoText:
        status = title + QStringLiteral(" \u2014 done");
        break;
    case Outcome::Failed:
        status = title + QStringLiteral(" failed: ") + outcome.text;
        break;
    }
    qCInfo(lcDropActions).noquote() << DropActions::rawValue(action) << "→" << status;
    // The status is stored before actionFinished goes out, so a listener that reads the last
    // status already finds the new one.
    setLastStatus(status);
    Q_EMIT actionFinished(action, status);
}

// Runs the job on the pool and finishes the action on the service's thread. The job must carry
// copies of its data, since the service may change meanwhile. afterSuccess is optional and runs
// after the status has been reported.
void DropActionsService::runOnWorker(DropActionID action, std::function<Outcome()> job,
                                     std::function<void()> afterSuccess)
{
    auto *watcher = new QFutureWatcher<Outcome>(this);
    // With the service as context object, the handler runs on the service's thread and is dropped
    // if the service is destroyed first.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, action, afterSuccess] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        finish(action, outcome);
        if (outcome.kind != Outcome::Failed && afterSuccess)
            afterSuccess();
    });
    // Set after the connection is made, so that a job which ends at once is not missed. With four
    // jobs already running, this one waits in the pool's queue.
    watcher->setFuture(QtConcurrent::run(&m_pool, std::move(job)));
}

// The entry point for a drop. It returns without waiting for worker jobs; the result arrives later
// through actionFinished, though a failure known at once is reported before this returns.
void DropActionsService::perform(DropActionID action, const QList<QUrl> &files)
{
    qCInfo(lcDropActions).noquote() << "perform" << DropActions::rawValue(action) << "on" << files.size() << "file(s)";
    QStringList paths;
    // Cleaned paths have no "." parts or doubled slashes. moveFiles() compares them as text with
    // the path it gets back.
    for (const QUrl &url : UriList::localFiles(files))
        paths.append(QDir::cleanPath(url.toLocalFile()));
    // The helpers below rely on this check: some take the first path without looking whether there
    // is one.
    if (paths.isEmpty()) {
        finish(action, Outcome::failure(QStringLiteral("no local files")));
        return;
    }

    // The settings in force now are the ones the action uses, whatever
    // changes while it runs.
    const DropConfig config = m_settings.config();
    const Archives::Tools tools = m_backends.tools;
    // A bare pointer is enough for the jobs, because the destructor waits for the pool before the
    // flag can go away.
    const std::atomic_bool *cancel = m_cancel.get();

    switch (action) {
    case DropActionID::Shelf:
        // The shelf folder is opened only after all files were saved, and it is the folder from
        // the settings copied above, even if the setting has changed since.
        runOnWorker(
            action, [paths, folder = config.shelfFolder, cancel] { return saveToShelf(paths, folder, cancel); },
            [this, folder = config.shelfFolder] { showFolder(folder); });
        break;
    case DropActionID::Copy:
        runOnWorker(action, [paths, folder = config.copyFolder, cancel] { return copyFiles(paths, folder, cancel); });
        break;
    case DropActionID::Move:
        runOnWorker(action, [paths, folder = config.moveFolder, cancel] { return moveFiles(paths, folder, cancel); });
        break;
    case DropActionID::Zip:
        runOnWorker(action, [paths, tools] { return zipFiles(paths, tools); });
        break;
    case DropActionID::Unzip:
        runOnWorker(action, [paths, tools] { return unzipArchives(paths, tools); });
        break;
    case DropActionID::ImageConvert:
        runOnWorker(action, [paths, format = config.imageConvertFormat, cancel] {
            return convertImages(paths, format, cancel);
        });
        break;
    case DropActionID::Trash:
        // The trash job takes no cancel flag, so quitting waits until it has gone through its
        // files.
        runOnWorker(action, [paths] { return moveToTrash(paths); });
        break;
    case DropActionID::OpenWith:
        showOpenWithMenu(paths);
        break;
    case DropActionID::Music:
        addToMusic(paths);
        break;
    case DropActionID::SendToDevice:
        // Takes the URLs as they were dropped, not the cleaned paths.
        sendToDevice(files);
        break;
    case DropActionID::Eject:
        ejectVolumes(paths);
        break;
    }
}

void DropActionsService::ensureShelfFolder(const QString &folder)
{
    // Made by the shelf action rather than at start-up, so an unused shelf
    // never appears on the desktop. A failure shows when the copy fails.
    if (!QDir().mkpath(folder))
        qCDebug(lcDropActions) << "cannot create the shelf folder" << folder;
}

// Runs on a worker thread. The first file that cannot be copied ends the action; files copied
// before it stay on the shelf.
DropActionsService::Outcome DropActionsService::saveToShelf(const QStringList &files, const QString &shelfFolder,
                                                            const std::atomic_bool *cancel)
{
    // Comes before the loop, because the copies need the folder to exist.
    ensureShelfFolder(shelfFolder);
    for (const QString &path : files) {
        const FileOps::Result r = FileOps::copyItem(path, shelfFolder, cancel);
        if (!r.ok())
            return Outcome::failure(r.error);
    }
    return Outcome::own(QStringLiteral("Saved ") + count(files.size()) + QStringLiteral(" file(s) to Shelf"));
}

DropActionsService::Outcome DropActionsService::copyFiles(const QStringList &files, const QString &folder,
                                                          const std::atomic_bool *cancel)
{
    // Unlike the shelf action, this does not create the folder first. It also stops at the first
    // failure and leaves the earlier copies in place.
    for (const QString &path : files) {
        const FileOps::Result r = FileOps::copyItem(path, folder, cancel);
        if (!r.ok())
            return Outcome::failure(r.error);
    }
    return Outcome::own(QStringLiteral("Copied ") + count(files.size()) + QStringLiteral(" file(s)"));
}

DropActionsService::Outcome DropActionsService::moveFiles(const QStringList &files, const QString &folder,
                                                          const std::atomic_bool *cancel)
{
    // Files already in the folder stay as they are and are not counted.
    qsizetype moved = 0;
    for (const QString &path : files) {
        const FileOps::Result r = FileOps::moveItem(path, folder, cancel);
        if (!r.ok())
            return Outcome::failure(r.error);
        // An unchanged path means the file was already there. Of three files with one already in
        // the folder, the status is "Moved 2 file(s)".
        if (r.path != path)
            ++moved;
    }
    return Outcome::own(QStringLiteral("Moved ") + count(moved) + QStringLiteral(" file(s)"));
}

// All files go into one archive, so there is one result to report and no partial success.
DropActionsService::Outcome DropActionsService::zipFiles(const QStringList &files, const Archives::Tools &tools)
{
    const Archives::ZipResult r = Archives::zip(files, tools);
    if (!r.error.isEmpty())
        return Outcome::failure(r.error);
    // Taken from the result, since the archive may have got a numbered name when the plain one was
    // in use.
    return Outcome::own(QStringLiteral("Zipped to ") + QFileInfo(r.archive).fileName());
}

DropActionsService::Outcome DropActionsService::unzipArchives(const QStringList &files, const Archives::Tools &tools)
{
    const Archives::UnzipResult r = Archives::unzip(files, tools);
    // A failure hides the count, even when earlier archives in the list were extracted.
    if (!r.error.isEmpty())
        return Outcome::failure(r.error);
    // Files that are not zips are skipped without an error, so a drop without any archive ends as
    // "Extracted 0 archive(s)".
    return Outcome::own(QStringLiteral("Extracted ") + count(r.extracted) + QStringLiteral(" archive(s)"));
}

DropActionsService::Outcome DropActionsService::convertImages(const QStringList &files, const QString &formatSetting,
                                                              const std::atomic_bool *cancel)
{
    // The setting is turned into a format once, so the whole batch and the status text use the
    // same one.
    const ImageConvert::Format format = ImageConvert::formatFor(formatSetting);
    const ImageConvert::Result r = ImageConvert::convert(files, format, cancel);
    // An error ends the action as failed; skipped files alone do not, as long as at least one
    // image was written.
    if (!r.error.isEmpty())
        return Outcome::failure(r.error);
    // Nothing written is no success, whatever was skipped.
    if (r.written == 0)
        return Outcome::failure(r.firstSkipReason.isEmpty() ? QStringLiteral("no image to convert")
                                                            : r.firstSkipReason);
    // The extension actually written ("gif" is written as PNG).
    return Outcome::own(QStringLiteral("Converted ") + count(r.written) + QStringLiteral(" image(s) to .")
                        + format.extension);
}

DropActionsService::Outcome DropActionsService::moveToTrash(const QStringList &files)
{
    // Files go one at a time, and those moved before a failure stay in the trash.
    for (const QString &path : files) {
        const FileOps::Result r = FileOps::trash(path);
        if (!r.ok())
            return Outcome::failure(r.error);
    }
    return Outcome::own(QStringLiteral("Moved ") + count(files.size()) + QStringLiteral(" file(s) to Trash"));
}

// Opens the folder in the first application registered for folders. It runs after the shelf action
// has reported its status, so it calls finish() in no case and a problem here does not change what
// the user was told.
void DropActionsService::showFolder(const QString &folder)
{
    ApplicationCatalog *catalog = m_backends.applications.get();
    if (!catalog)
        return;
    auto *watcher = new QFutureWatcher<QList<DesktopApplication>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, folder] {
        watcher->deleteLater();
        const QList<DesktopApplication> apps = watcher->result();
        // The files are saved either way; a missing file manager is only logged.
        const QString error = apps.isEmpty() ? QStringLiteral("no file manager")
                                             : m_backends.applications->launch(apps.first(), {folder});
        if (!error.isEmpty())
            qCDebug(lcDropActions).noquote() << "cannot show the shelf:" << error;
    });
    // The lookup runs on the pool while launch() is called on the service's thread, so a catalog
    // has to cope with being used from both.
    watcher->setFuture(QtConcurrent::run(&m_pool, [catalog] {
        return catalog->applicationsForMimeType(QStringLiteral("inode/directory"));
    }));
}

// Looks up applications on a worker, then shows the menu on the service's thread. When nothing
// claims the first file, there is nothing to offer and each file goes to its own default
// application instead. Each way through ends in one call to finish(), except when the service is
// gone before the user chooses.
void DropActionsService::showOpenWithMenu(const QStringList &paths)
{
    ApplicationCatalog *catalog = m_backends.applications.get();
    if (!catalog) {
        finish(DropActionID::OpenWith, Outcome::failure(kNotAvailable));
        return;
    }
    struct Found {
        QList<DesktopApplication> apps;
        // Per file, for when nothing claims the first one.
        QList<std::optional<DesktopApplication>> defaults;
    };
    auto *watcher = new QFutureWatcher<Found>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, paths] {
        watcher->deleteLater();
        const Found found = watcher->result();
        // This comes before the menu check, because opening with defaults works without a menu.
        if (found.apps.isEmpty()) {
            openEachWithDefault(DropActionID::OpenWith, paths, found.defaults);
            return;
        }
        if (!m_backends.menu) {
            finish(DropActionID::OpenWith, Outcome::failure(kNotAvailable));
            return;
        }
        QStringList titles;
        for (const DesktopApplication &app : found.apps)
            titles.append(app.name);
        // The menu may answer long after this returns, even after the service is destroyed. The
        // callback therefore holds a QPointer and its own copies of the applications and paths.
        m_backends.menu->choose(titles,
                                [self = QPointer<DropActionsService>(this), apps = found.apps, paths](int index) {
                                    if (!self)
                                        return;
                                    // Covers -1 for a closed menu as well as an index past the
                                    // list. Closing the menu is reported as a failure, so the
                                    // action still gets its final status.
                                    if (index < 0 || index >= apps.size()) {
                                        self->finish(DropActionID::OpenWith,
                                                     Outcome::failure(QStringLiteral("no application chosen")));
                                        return;
                                    }
                                    // The titles were added in the order of the applications, so
                                    // the menu's index fits this list too.
                                    self->openWithApp(apps[index], paths);
                                });
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [catalog, paths] {
        Found found;
        // The first file alone decides what the menu offers. With 14 matching applications, the
        // first 10 are kept.
        found.apps = catalog->applicationsFor(paths.first()).mid(0, kMaxMenuItems);
        // The search per file is done only when it will be used, as it asks the catalog once for
        // each path.
        if (found.apps.isEmpty()) {
            for (const QString &path : paths) {
                const QList<DesktopApplication> apps = catalog->applicationsFor(path);
                // An empty entry is added for a file without an application, so that entry i keeps
                // belonging to path i.
                found.defaults.append(apps.isEmpty() ? std::nullopt : std::optional(apps.first()));
            }
        }
        return found;
    }));
}

// Expects the defaults in the same order as the paths, and runs on the service's thread, where it
// launches one application per file.
void DropActionsService::openEachWithDefault(DropActionID action, const QStringList &paths,
                                             const QList<std::optional<DesktopApplication>> &defaults)
{
    // Every file is opened that can be; the first that cannot is the failure.
    QString error;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // value() gives an empty optional past the end of the list, so a short list counts as "no
        // application" and not as a bad index.
        const auto &app = defaults.value(i);
        const QString e = app ? m_backends.applications->launch(*app, {paths[i]})
                              : QFileInfo(paths[i]).fileName() + QStringLiteral(": no application can open it");
        // With files a, b and c where only b has no application, a and c are opened and the status
        // names b.
        if (error.isEmpty())
            error = e;
    }
    finish(action, error.isEmpty() ? Outcome::none() : Outcome::failure(error));
}

// Passes all paths in one launch, so the chosen application gets the whole drop together. It is
// reached only through the menu, which needs a catalog to have been present.
void DropActionsService::openWithApp(const DesktopApplication &app, const QStringList &paths)
{
    const QString error = m_backends.applications->launch(app, paths);
    finish(DropActionID::OpenWith, error.isEmpty() ? Outcome::none() : Outcome::failure(error));
}

// Prefers one music player for the whole drop, and falls back to each file's default application
// when no player is found.
void DropActionsService::addToMusic(const QStringList &paths)
{
    ApplicationCatalog *catalog = m_backends.applications.get();
    if (!catalog) {
        finish(DropActionID::Music, Outcome::failure(kNotAvailable));
        return;
    }
    struct Found {
        std::optional<DesktopApplication> player;
        QList<std::optional<DesktopApplication>> defaults;
    };
    auto *watcher = new QFutureWatcher<Found>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, paths] {
        watcher->deleteLater();
        const Found found = watcher->result();
        ApplicationCatalog *catalog = m_backends.applications.get();
        if (found.player) {
            // The count in the status is the number of files passed to the player; whether it
            // could play them is not known here.
            const QString error = catalog->launch(*found.player, paths);
            finish(DropActionID::Music,
                   error.isEmpty() ? Outcome::own(QStringLiteral("Added ") + count(paths.size())
                                                  + QStringLiteral(" file(s) to Music"))
                                   : Outcome::failure(error));
            return;
        }
        openEachWithDefault(DropActionID::Music, paths, found.defaults);
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [catalog, paths] {
        Found found;
        // The type audio/mpeg serves as the test for a music player, whatever types the dropped
        // files have.
        const QList<DesktopApplication> players = catalog->applicationsForMimeType(QStringLiteral("audio/mpeg"));
        if (!players.isEmpty()) {
            found.player = players.first();
            // Leaves the defaults empty, which is fine because they are read only when there is no
            // player.
            return found;
        }
        for (const QString &path : paths) {
            const QList<DesktopApplication> apps = catalog->applicationsFor(path);
            found.defaults.append(apps.isEmpty() ? std::nullopt : std::optional(apps.first()));
        }
        return found;
    }));
}

// Asks for the devices, picks one and shares the files with it. Each step answers through a
// callback, so the service is held by a QPointer throughout.
void DropActionsService::sendToDevice(const QList<QUrl> &files)
{
    if (!m_backends.share) {
        finish(DropActionID::SendToDevice, Outcome::failure(QStringLiteral("no reachable device")));
        return;
    }
    QPointer<DropActionsService> self(this);
    // Uses the service without checking it, so it may be called only right after a check, as both
    // callers below do. The check inside is for the later answer from share().
    auto send = [self, files](const QString &deviceId) {
        self->m_backends.share->share(deviceId, files, [self](const QString &error) {
            if (self)
                self->finish(DropActionID::SendToDevice, error.isEmpty() ? Outcome::none() : Outcome::failure(error));
        });
    };
    m_backends.share->listDevices([self, send](const QList<ShareDevice> &devices, const QString &error) {
        if (!self)
            return;
        // An error is only logged. Whether the action goes on depends on the list, so devices that
        // were found can still be used.
        if (!error.isEmpty())
            qCDebug(lcDropActions) << "device list:" << error;
        if (devices.isEmpty()) {
            self->finish(DropActionID::SendToDevice, Outcome::failure(QStringLiteral("no reachable device")));
            return;
        }
        // With one device there is nothing to choose, and without a menu there is no way to ask,
        // so the files go to the first one.
        if (devices.size() == 1 || !self->m_backends.menu) {
            send(devices.first().id);
            return;
        }
        QStringList names;
        for (const ShareDevice &d : devices)
            names.append(d.name);
        // The device list is copied into the callback, so the index still fits the names shown,
        // even if devices come or go while the menu is open.
        self->m_backends.menu->choose(names, [self, send, devices](int index) {
            if (!self)
                return;
            // A closed menu gives -1 and ends here as a failure, so nothing is sent without a
            // choice.
            if (index < 0 || index >= devices.size()) {
                self->finish(DropActionID::SendToDevice, Outcome::failure(QStringLiteral("no device chosen")));
                return;
            }
            send(devices[index].id);
        });
    });
}

// Hands the paths over as they are; finding the volumes behind them is left to the ejector.
void DropActionsService::ejectVolumes(const QStringList &paths)
{
    if (!m_backends.ejector) {
        finish(DropActionID::Eject, Outcome::failure(kNotAvailable));
        return;
    }
    QPointer<DropActionsService> self(this);
    m_backends.ejector->eject(paths, [self](int ejected, const QString &error) {
        if (!self)
            return;
        // An error wins over the count: if one volume was ejected and another failed, the action
        // is reported as failed. No error and a count of 0 is a success with its own text.
        if (!error.isEmpty())
            self->finish(DropActionID::Eject, Outcome::failure(error));
        else if (ejected >= 1)
            self->finish(DropActionID::Eject,
                         Outcome::own(QStringLiteral("Ejected ") + count(ejected) + QStringLiteral(" volume(s)")));
        else
            self->finish(DropActionID::Eject, Outcome::own(QStringLiteral("Nothing to eject")));
    });
}
