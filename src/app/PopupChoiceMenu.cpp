#include "PopupChoiceMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <memory>

void PopupChoiceMenu::choose(const QStringList &titles, std::function<void(int index)> done)
{
    auto *menu = new QMenu;
    // Answered once: by the item chosen, or by the menu closing without one.
    auto answer = std::make_shared<std::function<void(int)>>(std::move(done));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QAction *action = menu->addAction(titles[i]);
        QObject::connect(action, &QAction::triggered, menu, [answer, i] {
            if (*answer)
                std::exchange(*answer, nullptr)(int(i));
        });
    }
    // A click hides the menu before the item's triggered arrives; the queued
    // "no choice" lets the item win. The menu goes once it has hidden.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [answer, menu] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer] {
                if (*answer)
                    std::exchange(*answer, nullptr)(-1);
            },
            Qt::QueuedConnection);
        menu->deleteLater();
    });
    // popup(), not exec(): no nested event loop while it is open.
    menu->popup(QCursor::pos());
}
