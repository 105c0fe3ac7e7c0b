/*
 * Holds one table with the stored name, title, symbol and colour of the drop actions, and answers
 * lookups from it. Going from an id to its data is an array index, while going from stored text to
 * an id is a search through the rows.
 */
#include "DropActionID.h"

#include <array>

namespace {
struct Row {
    DropActionID id;
    const char *raw;
    const char *title;
    const char *icon;
    double r, g, b;
};

// The rows must stand in the order of the enum, because row() uses the enum's number as the index.
// A new action needs its row at the same position and a larger array size.
constexpr std::array<Row, 11> kRows{{
    {DropActionID::Shelf, "shelf", "Shelf", "tray.fill", 0.4, 0.7, 1.0},
    {DropActionID::SendToDevice, "airDrop", "Send to Device", "airplayaudio", 0.3, 0.9, 0.5},
    {DropActionID::Zip, "zip", "Zip", "archivebox.fill", 1.0, 0.75, 0.3},
    {DropActionID::Unzip, "unzip", "Unzip", "archivebox", 1.0, 0.6, 0.2},
    {DropActionID::ImageConvert, "imageConvert", "Convert", "photo.fill", 0.6, 0.4, 1.0},
    {DropActionID::Copy, "copy", "Copy", "doc.on.doc.fill", 0.3, 0.7, 1.0},
    {DropActionID::Move, "move", "Move", "arrow.right.square.fill", 0.3, 0.85, 0.8},
    {DropActionID::OpenWith, "openWith", "Open With", "arrow.up.forward.app.fill", 1.0, 0.5, 0.5},
    {DropActionID::Music, "music", "Music", "music.note", 1.0, 0.3, 0.5},
    {DropActionID::Trash, "trash", "Trash", "trash.fill", 1.0, 0.35, 0.3},
    {DropActionID::Eject, "eject", "Eject", "eject.fill", 0.8, 0.8, 0.8},
}};

// There is no range check: an id cast from a number outside the enum would read past the table.
const Row &row(DropActionID id)
{
    return kRows[static_cast<size_t>(id)];
}
} // namespace

namespace DropActions {

const QList<DropActionID> &allCases()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<DropActionID> all = [] {
        QList<DropActionID> list;
        for (const Row &r : kRows)
            list.append(r.id);
        return list;
    }();
    return all;
}

QString rawValue(DropActionID id)
{
    return QString::fromLatin1(row(id).raw);
}

std::optional<DropActionID> fromRawValue(const QString &raw)
{
    for (const Row &r : kRows) {
        if (raw == QLatin1String(r.raw))
            return r.id;
    }
    return std::nullopt;
}

QString title(DropActionID id)
{
    return QString::fromLatin1(row(id).title);
}

QString icon(DropActionID id)
{
    return QString::fromLatin1(row(id).icon);
}

QColor tint(DropActionID id)
{
    const Row &r = row(id);
    return QColor::fromRgbF(float(r.r), float(r.g), float(r.b), 1.0f);
}

} // namespace DropActions
