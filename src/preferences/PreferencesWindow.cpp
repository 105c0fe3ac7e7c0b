#include "PreferencesWindow.h"

PreferencesWindow::PreferencesWindow(NotchManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setWindowTitle(QStringLiteral("Brimlet Preferences"));
    resize(760, 520);
}
