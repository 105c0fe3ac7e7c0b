/*
 * Looks for a helper beside the binary, then in a compiled-in directory; the first match wins.
 */
#include "HelperPrograms.h"

#include <QDir>
#include <QFileInfo>

QString findHelperProgram(const QString &binaryDir, const QString &name)
{
    const QDir dir(binaryDir);
    for (const QString &candidate :
         {dir.filePath(name), dir.filePath(QStringLiteral(BRIMLET_HELPERS_FROM_BINDIR "/") + name)}) {
        const QFileInfo info(candidate);
        // A directory can pass isExecutable() too, so isFile() is needed to rule it out.
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QString();
}
