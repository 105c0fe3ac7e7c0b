/*
 * Turns a list of image files into new files of one format, each placed beside its source. convert
 * takes the paths in turn: the extension decides whether a path is tried, readRegularFile decodes
 * it, transparency is painted onto white where the format drops it, and writeImage encodes to a
 * hidden temporary that is then renamed to a free name. A source that cannot be read is skipped
 * and the first reason kept, while a failed write ends the run and leaves the files already
 * written in place.
 */
#include "ImageConvert.h"

#include "FileOps.h"
#include "Log.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ImageConvert {

// "JPEG" is lowered to "jpeg" and gives files ending in .jpg at quality 90. An empty setting
// matches no case and ends at PNG.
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

// Judges the name alone without touching the disk, so a folder called x.png passes here and is
// turned away by readRegularFile.
bool isAcceptedSource(const QString &path)
{
    static const QStringList accepted{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                      QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("webp")};
    return accepted.contains(FileOps::extension(QFileInfo(path).fileName()).toLower());
}

namespace {

// A file whose reads fail once `cancel` is set, so quitting stops a
// decoder in the middle of a large image. (Writes are left alone: Qt's PNG
// writer leaks a row when a write fails, and an encode is short.)
class CancellableFile : public QFile
{
public:
    explicit CancellableFile(const std::atomic_bool *cancel)
        : m_cancel(cancel)
    {
    }

protected:
    // The flag is checked each time Qt asks for more data, so a cancel reaches the decoder as a
    // read error at its next refill. With a null flag this is a plain QFile.
    qint64 readData(char *data, qint64 maxSize) override { return cancelled() ? -1 : QFile::readData(data, maxSize); }

private:
    bool cancelled() const { return m_cancel && m_cancel->load(); }
    const std::atomic_bool *m_cancel;
};

// Reads the image at `path` only when it is a regular file: opened without
// blocking and checked once open, so a FIFO or device named like an image
// never stalls the worker.
QImage readRegularFile(const QString &path, const std::atomic_bool *cancel, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = FileOps::describe(errno);
        return {};
    }
    struct stat st;
    // fstat looks at the descriptor already open, so the file checked is the one read, even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(fd);
        return {};
    }
    CancellableFile file(cancel);
    // Once this succeeds the descriptor belongs to file, which closes it on return.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        ::close(fd);
        return {};
    }
    // The reader gets neither a name nor a format, so it detects the type from the contents: a PNG
    // named .jpg still decodes.
    QImageReader reader(&file);
    // Applies the orientation stored in the metadata, so the pixels written out are already
    // upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

// Writes `image` under a hidden name beside `wanted`, then gives it the
// first free name derived from `wanted`.
FileOps::Result writeImage(const QImage &image, const QString &wanted, const Format &format)
{
    const FileOps::Result temp =
        FileOps::createTempFile(QFileInfo(wanted).absolutePath(), QFileInfo(wanted).fileName());
    if (!temp.ok())
        return temp;
    QString error;
    {
        QFile file(temp.path);
        // ExistingOnly opens the file createTempFile made and fails if it has gone, instead of
        // creating another under that name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
            error = file.errorString();
        } else {
            QImageWriter writer(&file, format.writerFormat);
            if (format.quality >= 0)
                writer.setQuality(format.quality);
            if (!writer.write(image))
                error = writer.errorString();
            else if (!file.flush())
                error = file.errorString();
            file.close();
            // Closing can itself report a failed write, so the error is looked at once more. An
            // earlier message is kept, being closer to the cause.
            if (error.isEmpty() && file.error() != QFileDevice::NoError)
                error = file.errorString();
        }
    }
    if (!error.isEmpty()) {
        FileOps::removeTree(temp.path);
        // Names the intended file, since the hidden temporary name would mean nothing to the user.
        return {{}, QFileInfo(wanted).fileName() + QStringLiteral(": ") + error};
    }
    const FileOps::Result placed = FileOps::renameToUnique(temp.path, wanted);
    if (!placed.ok())
        FileOps::removeTree(temp.path);
    return placed;
}

} // namespace

Result convert(const QStringList &paths, const Format &format, const std::atomic_bool *cancel)
{
    Result result;
    for (const QString &path : paths) {
        if (cancel && cancel->load()) {
            result.error = QStringLiteral("cancelled");
            return result;
        }
        if (!isAcceptedSource(path))
            continue;
        const QFileInfo info(path);
        QString readError;
        QImage image = readRegularFile(path, cancel, &readError);
        if (image.isNull()) {
            qCDebug(lcDropActions) << "cannot read" << path << readError;
            if (result.firstSkipReason.isEmpty())
                result.firstSkipReason = info.fileName() + QStringLiteral(": ") + readError;
            continue;
        }
        // hasAlphaChannel goes by the pixel format, so a fully opaque image with an alpha channel
        // is flattened too, with no visible change.
        if (!format.keepsAlpha && image.hasAlphaChannel()) {
            // Without an alpha channel the writer would turn transparency black.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
            painter.end();
            image = flat;
        }
        // Catches a cancel that came during decoding or flattening, before a new file is started.
        if (cancel && cancel->load()) {
            result.error = QStringLiteral("cancelled");
            return result;
        }
        // With format png, /a/cat.jpg becomes /a/cat.png, and /a/cat.png becomes /a/cat 2.png
        // because its own name is taken.
        const FileOps::Result written =
            writeImage(image,
                       info.absolutePath() + QLatin1Char('/') + FileOps::stem(info.fileName()) + QLatin1Char('.')
                           + format.extension,
                       format);
        if (!written.ok()) {
            result.error = written.error;
            return result;
        }
        ++result.written;
    }
    return result;
}

} // namespace ImageConvert
