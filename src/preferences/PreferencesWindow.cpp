#include "PreferencesWindow.h"

PreferencesWindow::PreferencesWindow(NotchManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    // Titled, closable and resizable, without a minimise button. Closing
    // only hides it: the next opening shows the same window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Brimlet Preferences"));
    resize(760, 520);
}
