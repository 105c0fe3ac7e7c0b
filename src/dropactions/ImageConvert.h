#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Image conversion of the Convert drop action. Blocking; run on a worker.
namespace ImageConvert {

struct Format {
    QByteArray writerFormat;
    // Extension written, without the dot.
    QString extension;
    // -1 for the writer's default.
    int quality = -1;
    bool keepsAlpha = true;
};

// From the user's setting, case-insensitive: jpg/jpeg, tiff, bmp; anything
// else gives PNG.
Format formatFor(const QString &setting);

// Source images by extension, case-insensitive.
bool isAcceptedSource(const QString &path);

struct Result {
    int written = 0;
    // A write that failed; ends the run.
    QString error;
    // Why the first accepted file could not be read, if one could not.
    QString firstSkipReason;
};
// Each accepted file to a new file beside it with the format's extension,
// numbered when the name is taken (the source is never overwritten). Only
// regular files are read. A set `cancel` ends the run before the next
// file, with the error "cancelled".
Result convert(const QStringList &paths, const Format &format, const std::atomic_bool *cancel = nullptr);

} // namespace ImageConvert
