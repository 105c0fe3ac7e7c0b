#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared pieces of the fuzz targets: the input as Qt bytes and text, and
// one application object for the targets that need an event loop.
namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Built once, never destroyed: libFuzzer exits without unwinding.
inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "brimlet-fuzz";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    return *app;
}

} // namespace Fuzz
