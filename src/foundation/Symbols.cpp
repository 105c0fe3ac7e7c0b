/*
 * Translates symbol names into ligature names of the icon font through one constant table. The
 * table is built on the first lookup and then shared by glyph and has, which differ only in how
 * they report a missing name: glyph falls back to a dot, has says false. The font family and path
 * are fixed strings that do not touch the table.
 */
#include "Symbols.h"

#include <QHash>

namespace {
// Hands out a reference to a function-local static, so the hash is built once, on first use, and
// C++ guarantees that concurrent first calls wait for that one build. The hash is const, so later
// lookups only read it.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> map = [] {
        // Each row is a symbol name followed by its ligature. Several names may share one
        // ligature, as cloud.sun and cloud.sun.fill do, so the mapping cannot be reversed. The
        // text is read as Latin-1, so new rows should stay within ASCII.
        const char *const pairs[][2] = {
            {"minus", "remove"},
            {"plus", "add"},
            {"xmark", "close"},
            {"circle", "radio_button_unchecked"},
            {"checkmark.circle", "check_circle_outline"},
            {"checkmark.circle.fill", "check_circle"},
            {"checklist", "checklist"},
            {"music.note", "music_note"},
            {"clock", "schedule"},
            {"timer", "timer"},
            {"speaker.wave.2", "volume_up"},
            {"speaker.fill", "volume_mute"},
            {"speaker.slash.fill", "volume_off"},
            {"speaker.wave.1.fill", "volume_down"},
            {"speaker.wave.2.fill", "volume_up"},
            {"speaker.wave.3.fill", "volume_up"},
            {"network", "lan"},
            {"cloud", "cloud_queue"},
            {"cloud.sun", "wb_cloudy"},
            {"cloud.sun.fill", "wb_cloudy"},
            {"cloud.fill", "cloud"},
            {"cloud.bolt.rain.fill", "thunderstorm"},
            {"cloud.drizzle.fill", "grain"},
            {"cloud.rain.fill", "umbrella"},
            {"cloud.snow.fill", "ac_unit"},
            {"cloud.fog.fill", "foggy"},
            {"sun.max.fill", "wb_sunny"},
            {"moon.fill", "dark_mode"},
            {"sun.horizon", "wb_twilight"},
            {"quote.bubble", "format_quote"},
            {"square.grid.2x2", "apps"},
            {"switch.2", "toggle_on"},
            {"calendar", "calendar_today"},
            {"calendar.badge.exclamationmark", "event_busy"},
            {"wave.3.right", "bluetooth"},
            {"gauge.medium", "speed"},
            {"tray.fill", "inbox"},
            {"airplayaudio", "share"},
            {"archivebox.fill", "archive"},
            {"archivebox", "unarchive"},
            {"photo.fill", "image"},
            {"doc.on.doc.fill", "file_copy"},
            {"arrow.right.square.fill", "drive_file_move"},
            {"arrow.up.forward.app.fill", "open_in_new"},
            {"trash.fill", "delete"},
            {"eject.fill", "eject"},
            {"play.fill", "play_arrow"},
            {"pause.fill", "pause"},
            {"play.slash", "music_off"},
            {"backward.fill", "fast_rewind"},
            {"forward.fill", "fast_forward"},
            {"forward.end.fill", "skip_next"},
            {"arrow.counterclockwise", "replay"},
            {"arrow.uturn.left", "undo"},
            {"arrow.down", "arrow_downward"},
            {"arrow.up", "arrow_upward"},
            {"arrow.down.to.line", "download"},
            {"arrow.up.circle.fill", "arrow_circle_up"},
            {"battery.100", "battery_full"},
            {"battery.75", "battery_5_bar"},
            {"battery.50", "battery_4_bar"},
            {"battery.25", "battery_2_bar"},
            {"headphones", "headphones"},
            {"keyboard", "keyboard"},
            {"keyboard.fill", "keyboard"},
            {"computermouse.fill", "mouse"},
            {"trackpad.fill", "touch_app"},
            {"gamecontroller.fill", "sports_esports"},
            {"cup.and.saucer.fill", "local_cafe"},
            {"rectangle.topthird.inset.filled", "web_asset"},
            {"airpodspro", "earbuds"},
            {"trash", "delete_outline"},
            {"gearshape", "settings"},
            {"rectangle.3.group", "view_module"},
            {"person.2.fill", "people"},
            {"tray.and.arrow.down.fill", "move_to_inbox"},
            {"lock.shield", "security"},
            {"info.circle", "info_outline"},
            {"bell", "notifications_none"},
            {"pencil", "edit"},
            {"plus.circle", "add_circle_outline"},
            {"checkmark", "check"},
        };
        QHash<QString, QString> m;
        // insert replaces an existing entry, so if a symbol name were listed twice the later row
        // would win without any warning.
        for (const auto &p : pairs)
            m.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return m;
    }();
    return map;
}
} // namespace

namespace Symbols {

QString fontFamily()
{
    return QStringLiteral("Material Icons");
}

QString fontPath()
{
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString glyph(const QString &symbolName)
{
    // Lookup is exact and case-sensitive: "clock" gives "schedule", while "Clock" is not in the
    // table and gives the dot. A mistyped name therefore shows up as a dot, not as an error.
    return table().value(symbolName, QStringLiteral("fiber_manual_record"));
}

bool has(const QString &symbolName)
{
    // Asks the table itself, because the text from glyph is never empty and so cannot tell a
    // missing name by that.
    return table().contains(symbolName);
}

} // namespace Symbols
