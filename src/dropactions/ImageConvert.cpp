#include "ImageConvert.h"

#include "FileOps.h"
#include "Log.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace ImageConvert {

Format formatFor(const QString &setting)
{
    const QString s = setting.toLower();
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return {"jpeg", QStringLiteral("jpg"), 90, false};
    if (s == QLatin1String("tiff"))
        return {"tiff", QStringLiteral("tiff"), -1, true};
    if (s == QLatin1String("bmp"))
        return {"bmp", QStringLiteral("bmp"), -1, false};
    return {"png", QStringLiteral("png"), -1, true};
}

bool isAcceptedSource(const QString &path)
{
    static const QStringList accepted{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                      QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};
    return accepted.contains(FileOps::extension(QFileInfo(path).fileName()).toLower());
}

Result convert(const QStringList &paths, const Format &format)
{
    Result result;
    for (const QString &path : paths) {
        if (!isAcceptedSource(path))
            continue;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            qCDebug(lcDropActions) << "cannot read" << path << reader.errorString();
            if (result.firstSkipReason.isEmpty())
                result.firstSkipReason = QFileInfo(path).fileName() + QStringLiteral(": ") + reader.errorString();
            continue;
        }
        if (!format.keepsAlpha && image.hasAlphaChannel()) {
            // Without an alpha channel the writer would turn transparency black.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            painter.end();
            image = flat;
        }

        const QFileInfo info(path);
        const FileOps::Result reserved = FileOps::reserveUniqueFile(
            info.absolutePath() + QLatin1Char('/') + FileOps::stem(info.fileName()) + QLatin1Char('.') + format.extension);
        if (!reserved.ok()) {
            result.error = reserved.error;
            return result;
        }
        QSaveFile file(reserved.path);
        QString error;
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            QImageWriter writer(&file, format.writerFormat);
            if (format.quality >= 0)
                writer.setQuality(format.quality);
            if (!writer.write(image))
                error = writer.errorString();
            else if (!file.commit())
                error = file.errorString();
        }
        if (!error.isEmpty()) {
            file.cancelWriting();
            FileOps::removeTree(reserved.path);
            result.error = QFileInfo(reserved.path).fileName() + QStringLiteral(": ") + error;
            return result;
        }
        ++result.written;
    }
    return result;
}

} // namespace ImageConvert
