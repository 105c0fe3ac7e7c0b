#include "AppDelegate.h"

#include "CalendarService.h"
#include "Log.h"
#include "LoginItem.h"
#include "SettingsStore.h"
#include "SymbolFont.h"
#include "Symbols.h"
#include "TodoService.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {
// Brimlet's own icon where the icon theme has it (installed with Brimlet);
// else "rectangle.topthird.inset.filled" from the icon font: white with a
// dark rim, so it reads on light and dark panels alike.
QIcon statusIcon()
{
    QIcon installed = QIcon::fromTheme(QStringLiteral("io.brimlet.Brimlet"));
    if (!installed.isNull())
        return installed;
    SymbolFont::ensureLoaded();
    QFont font(Symbols::fontFamily());
    const QString glyph = Symbols::glyph(QStringLiteral("rectangle.topthird.inset.filled"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        font.setPixelSize(size - 2);
        p.setFont(font);
        const QRect r = pixmap.rect();
        p.setPen(QColor(0, 0, 0, 160));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy)
                    p.drawText(r.translated(dx, dy), Qt::AlignCenter, glyph);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);
    return icon;
}
} // namespace

AppDelegate::AppDelegate(Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
}

AppDelegate::~AppDelegate()
{
    delete m_menu;
    m_statusItem.reset();
    m_firstRun.reset();
    m_notchManager.reset();
}

void AppDelegate::applicationDidFinishLaunching()
{
    qCInfo(lcAppDelegate, "applicationDidFinishLaunching");
    // The overlay windows keep themselves out of taskbars, and closing
    // Preferences must not quit (set in main).

    m_notchManager = std::make_unique<NotchManager>(*m_deps.store, m_deps.services, *m_deps.windows, *m_deps.screens);
    setUpStatusItem();
    m_notchManager->applyNotch();
    connect(m_deps.screens, &ScreenList::screensChanged, this, &AppDelegate::screensDidChange);

    m_firstRun = std::make_unique<FirstRunFlow>(*m_deps.store, *m_deps.scheduler, *m_deps.prompter, *m_deps.loginItem,
                                                [this] { requestPermissions(); });
    m_firstRun->start();
}

void AppDelegate::setUpStatusItem()
{
    if (m_deps.useStatusItem) {
        m_statusItem = std::make_unique<QSystemTrayIcon>(statusIcon());
        m_statusItem->setToolTip(QStringLiteral("Brimlet"));
        // A click opens the menu too: the tray icon does nothing else. A
        // tray that appears later asks for the menu with a right-click first.
        connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || (r == QSystemTrayIcon::Context && !m_menu))
                popUpMenu(QCursor::pos());
        });
        // A tray shows (or exports) the menu itself, so it needs it now.
        // Without one the menu waits for the first right-click on the
        // notch: the first widget brings much of Qt Widgets into memory.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            menu();
        else
            qCInfo(lcPlatform, "no system tray: the menu opens with a right-click on the notch");
        m_statusItem->show();
    }
}

QMenu *AppDelegate::menu()
{
    if (!m_menu)
        buildMenu();
    return m_menu;
}

void AppDelegate::rebuildMenu()
{
    // A menu not built yet is built from the state of the moment it shows.
    if (m_menu)
        buildMenu();
}

QMenu *AppDelegate::buildMenu()
{
    if (!m_notchManager)
        return nullptr;
    const auto items = StatusMenu::model(m_notchManager->isEnabled(), m_notchManager->profiles(),
                                         m_notchManager->activeProfileIndex());
    QMenu *menu = StatusMenu::build(items, [this](StatusMenu::Command c, int tag) { onMenuCommand(c, tag); });
    if (m_statusItem)
        m_statusItem->setContextMenu(menu);
    // The old menu may be the one whose item is being handled right now.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu;
    return menu;
}

void AppDelegate::onMenuCommand(StatusMenu::Command command, int tag)
{
    switch (command) {
    case StatusMenu::Command::ToggleNotch:
        toggleNotch();
        break;
    case StatusMenu::Command::SwitchProfile:
        switchProfile(tag);
        break;
    case StatusMenu::Command::OpenPreferences:
        openPreferences();
        break;
    case StatusMenu::Command::QuitApp:
        quitApp();
        break;
    case StatusMenu::Command::None:
        break;
    }
}

void AppDelegate::popUpMenu(const QPoint &globalPos)
{
    if (QMenu *shown = menu())
        shown->popup(globalPos);
}

void AppDelegate::toggleNotch()
{
    if (!m_notchManager)
        return;
    const bool enabled = m_notchManager->isEnabled();
    qCInfo(lcAppDelegate, "toggleNotch → %s", enabled ? "disabled" : "enabled");
    m_notchManager->setIsEnabled(!enabled);
    rebuildMenu();
}

void AppDelegate::switchProfile(int tag)
{
    if (!m_notchManager)
        return;
    qCInfo(lcAppDelegate, "switchProfile → index %ld", long(tag));
    m_notchManager->applyProfile(tag);
    rebuildMenu();
}

void AppDelegate::openPreferences()
{
    qCInfo(lcAppDelegate, "openPreferences");
    if (m_deps.showPreferences)
        m_deps.showPreferences();
}

void AppDelegate::quitApp()
{
    qCInfo(lcAppDelegate, "quitApp");
    QCoreApplication::quit();
}

void AppDelegate::screensDidChange()
{
    qCInfo(lcAppDelegate, "screensDidChange — reapplying notch");
    if (m_notchManager)
        m_notchManager->scheduleApplyNotch();
}

void AppDelegate::followStore(const QStringList &keys)
{
    if (!m_notchManager)
        return;
    m_notchManager->followStore(keys);
    // The menu shows whether the notch is on and which profile is active.
    rebuildMenu();
}

void AppDelegate::requestPermissions()
{
    if (!m_notchManager)
        return;
    if (auto *calendar = m_notchManager->calendarService())
        calendar->requestAccess();
    if (auto *todo = m_notchManager->todoService())
        todo->requestAccess();
    if (m_deps.requestNotificationAuthorization)
        m_deps.requestNotificationAuthorization();
}
