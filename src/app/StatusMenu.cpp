#include "StatusMenu.h"

#include <QAction>
#include <QMenu>

namespace StatusMenu {

QList<Item> model(bool isEnabled, const QList<NotchProfile> &profiles, int activeProfileIndex)
{
    const Item separator{Item::Kind::Separator, {}, Command::None, {}, false, false, 0, {}};

    Item enable;
    enable.title = QStringLiteral("Enable Notch");
    enable.command = Command::ToggleNotch;
    enable.checkable = true;
    enable.checked = isEnabled;

    Item profileMenu;
    profileMenu.kind = Item::Kind::Submenu;
    profileMenu.title = QStringLiteral("Profile");
    for (int i = 0; i < profiles.size(); ++i) {
        Item p;
        p.title = profiles.at(i).name;
        p.command = Command::SwitchProfile;
        p.tag = i;
        p.checkable = true;
        p.checked = i == activeProfileIndex;
        profileMenu.children << p;
    }

    Item preferences;
    preferences.title = QStringLiteral("Preferences…");
    preferences.command = Command::OpenPreferences;
    preferences.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Comma);

    Item quit;
    quit.title = QStringLiteral("Quit Brimlet");
    quit.command = Command::QuitApp;
    quit.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);

    return {enable, separator, profileMenu, separator, preferences, separator, quit};
}

QString menuText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

static void fill(QMenu *menu, const QList<Item> &items, const std::function<void(Command, int)> &handler)
{
    for (const Item &item : items) {
        switch (item.kind) {
        case Item::Kind::Separator:
            menu->addSeparator();
            break;
        case Item::Kind::Submenu:
            fill(menu->addMenu(menuText(item.title)), item.children, handler);
            break;
        case Item::Kind::Action: {
            QAction *action = menu->addAction(menuText(item.title));
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            action->setData(item.tag);
            if (!item.shortcut.isEmpty()) {
                action->setShortcut(item.shortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            const Command command = item.command;
            const int tag = item.tag;
            QObject::connect(action, &QAction::triggered, menu, [handler, command, tag] {
                if (handler)
                    handler(command, tag);
            });
            break;
        }
        }
    }
}

QMenu *build(const QList<Item> &items, const std::function<void(Command, int)> &handler, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    fill(menu, items, handler);
    return menu;
}

} // namespace StatusMenu
