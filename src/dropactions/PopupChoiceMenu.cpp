#include "PopupChoiceMenu.h"

#include <QCursor>
#include <QMenu>

#include <memory>

void PopupChoiceMenu::choose(const QStringList &titles, std::function<void(int index)> done)
{
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Answered once: by the item chosen, or by the menu closing without one.
    auto answer = std::make_shared<std::function<void(int)>>(std::move(done));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QAction *action = menu->addAction(titles[i]);
        QObject::connect(action, &QAction::triggered, menu, [answer, i] {
            if (*answer)
                std::exchange(*answer, nullptr)(int(i));
        });
    }
    // triggered comes before the menu hides; the queued answer lets it win.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [answer, menu] {
        QMetaObject::invokeMethod(menu, [answer] {
            if (*answer)
                std::exchange(*answer, nullptr)(-1);
        }, Qt::QueuedConnection);
    });
    // popup(), not exec(): no nested event loop while it is open.
    menu->popup(QCursor::pos());
}
