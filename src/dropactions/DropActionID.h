#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The eleven drop actions, in declaration order. Stored and exchanged by
// raw string; identity, equality and ordering follow the declaration.
// SendToDevice shares the files with a paired device; its raw string stays
// "airDrop" so stored settings keep loading.
enum class DropActionID {
    Shelf,
    SendToDevice,
    Zip,
    Unzip,
    ImageConvert,
    Copy,
    Move,
    OpenWith,
    Music,
    Trash,
    Eject,
};

namespace DropActions {
const QList<DropActionID> &allCases();
QString rawValue(DropActionID id);
// Exact, case-sensitive; any other text gives nothing.
std::optional<DropActionID> fromRawValue(const QString &raw);
QString title(DropActionID id);
// Symbol name; the icon font maps it to a glyph.
QString icon(DropActionID id);
// sRGB, opacity 1.
QColor tint(DropActionID id);
} // namespace DropActions
