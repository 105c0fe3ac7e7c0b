// A desktop entry as the app launcher and Open With read it, and its Exec
// line expanded for two files.
#include "FuzzSupport.h"
#include "XdgApplications.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/fuzz.desktop");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    const auto app = DesktopEntries::parse(path, QStringLiteral("fuzz.desktop"));
    if (!app)
        return 0;
    static const QStringList files{QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/%u.txt")};
    for (const QStringList &list : {QStringList(), QStringList{files.first()}, files})
        DesktopEntries::expandExec(*app, list);
    return 0;
}
