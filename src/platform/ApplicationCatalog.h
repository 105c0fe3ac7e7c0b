#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An installed application, from its desktop entry.
struct DesktopApplication {
    // Desktop file id ("org.gnome.eog.desktop").
    QString id;
    // The entry's Name, localised.
    QString name;
    QString exec;
    QString entryPath;
    QString workingDirectory;
    QString icon;
    bool terminal = false;

    bool operator==(const DesktopApplication &) const = default;
};

// The applications able to open a file, and starting them on files.
// Lookups read desktop entries from disk: call them off the UI thread
// (they are safe to call from any thread).
class ApplicationCatalog
{
public:
    virtual ~ApplicationCatalog();
    // The default application first, then the other associated ones.
    virtual QList<DesktopApplication> applicationsFor(const QString &filePath) const = 0;
    virtual QList<DesktopApplication> applicationsForMimeType(const QString &mimeType) const = 0;
    // Starts `app` on the files without a shell. Gives the failure's
    // description, or an empty text.
    virtual QString launch(const DesktopApplication &app, const QStringList &filePaths) = 0;
};
