/*
 * Describes the status menu as a list of plain items and turns such a list into a QMenu. model()
 * decides the content and the check marks; build() creates the top menu and fill() walks the
 * items, calling itself for submenus. A chosen action comes back to the caller's handler as its
 * command and tag. Menus do not update themselves: a changed state needs a new model and a new
 * build.
 */
#include "StatusMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>

namespace StatusMenu {

QList<Item> model(bool isEnabled, const QList<NotchProfile> &profiles, int activeProfileIndex)
{
    Item separator;
    separator.kind = Item::Kind::Separator;

    Item enable;
    enable.title = QStringLiteral("Enable Notch");
    enable.command = Command::ToggleNotch;
    enable.checkable = true;
    enable.checked = isEnabled;

    Item profileMenu;
    profileMenu.kind = Item::Kind::Submenu;
    profileMenu.title = QStringLiteral("Profile");
    // The tag is the position in `profiles`. With three profiles and active index 1 the tags are
    // 0, 1 and 2 and only the second is checked; an index outside the list checks none.
    for (int i = 0; i < profiles.size(); ++i) {
        Item p;
        p.title = profiles.at(i).name;
        p.command = Command::SwitchProfile;
        p.tag = i;
        p.checkable = true;
        p.exclusive = true;
        p.checked = i == activeProfileIndex;
        profileMenu.children << p;
    }

    Item preferences;
    preferences.title = QStringLiteral("Preferences…");
    preferences.command = Command::OpenPreferences;

    Item quit;
    quit.title = QStringLiteral("Quit Brimlet");
    quit.command = Command::QuitApp;

    return {enable, separator, profileMenu, separator, preferences, separator, quit};
}

// "R&D" becomes "R&&D", which Qt draws as "R&D". Profile names are free text, so they need this as
// well.
QString menuText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

namespace {
// Keeps a menu in the application's palette. A platform theme may give
// menus a palette of their own, which would keep them light over a dark
// application; the application's palette follows the desktop and the
// quick toggle's choice.
class AppPaletteFollower final : public QObject
{
public:
    // The menu is the parent, so the follower dies with it; Qt then drops the event filter, and
    // m_menu never dangles.
    explicit AppPaletteFollower(QMenu *menu)
        : QObject(menu)
        , m_menu(menu)
    {
        menu->setPalette(QGuiApplication::palette());
        // The application object hears of every change of its palette.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            m_menu->setPalette(QGuiApplication::palette());
        // Only listens: the application must still handle the event itself.
        return false;
    }

private:
    QMenu *m_menu;
};
} // namespace

static void fill(QMenu *menu, const QList<Item> &items, const std::function<void(Command, int)> &handler)
{
    // Local to this call, so each submenu gets its own group and a choice in one menu cannot
    // uncheck an item in another. It is created with the first exclusive item.
    QActionGroup *group = nullptr;
    for (const Item &item : items) {
        switch (item.kind) {
        case Item::Kind::Separator:
            menu->addSeparator();
            break;
        case Item::Kind::Submenu: {
            // A submenu is a window of its own: it inherits no palette.
            QMenu *submenu = menu->addMenu(menuText(item.title));
            new AppPaletteFollower(submenu);
            fill(submenu, item.children, handler);
            break;
        }
        case Item::Kind::Action: {
            QAction *action = menu->addAction(menuText(item.title));
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            action->setData(item.tag);
            if (item.exclusive) {
                if (!group) {
                    group = new QActionGroup(menu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                }
                group->addAction(action);
            }
            const Command command = item.command;
            const int tag = item.tag;
            // The handler, command and tag are captured by value, so the items may go once the
            // menu is built. Qt emits triggered for a user's choice and not for setChecked(), so
            // building a menu never calls the handler.
            QObject::connect(action, &QAction::triggered, menu, [handler, command, tag] {
                if (handler)
                    handler(command, tag);
            });
            break;
        }
        }
    }
}

// Without a parent the caller owns the menu and must delete it; submenus and actions go with it.
QMenu *build(const QList<Item> &items, const std::function<void(Command, int)> &handler, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    new AppPaletteFollower(menu);
    fill(menu, items, handler);
    return menu;
}

} // namespace StatusMenu
