#pragma once

#include "NotchProfile.h"

#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// What the status menu offers, as plain data, so its content can be
// checked without a tray.
namespace StatusMenu {

enum class Command { None, ToggleNotch, SwitchProfile, OpenPreferences, QuitApp };

struct Item {
    enum class Kind { Action, Separator, Submenu };
    Kind kind = Kind::Action;
    // Shown as written: an '&' is a character, not a mnemonic.
    QString title;
    Command command = Command::None;
    bool checked = false;
    bool checkable = false;
    // One of a set of which exactly one is chosen (drawn as a radio item).
    bool exclusive = false;
    // The profile's position for SwitchProfile.
    int tag = 0;
    QList<Item> children;
};

// "Enable Notch", "Profile" (one item per profile), "Preferences…",
// "Quit Brimlet", with separators between them. No item shows a key
// shortcut: Brimlet never holds the keyboard focus they would need.
QList<Item> model(bool isEnabled, const QList<NotchProfile> &profiles, int activeProfileIndex);

// A brand-new menu for `items`. A chosen item calls `handler` with its
// command and tag. The exclusive items of one menu form one group.
QMenu *build(const QList<Item> &items, const std::function<void(Command, int)> &handler, QWidget *parent = nullptr);

// `title` for a menu item: '&' doubled so Qt shows it instead of
// taking it as a mnemonic.
QString menuText(const QString &title);

} // namespace StatusMenu
