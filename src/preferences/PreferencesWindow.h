#pragma once

#include <QWidget>

class NotchManager;

// "Brimlet Preferences": created once, closing only hides it.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesWindow(NotchManager *manager, QWidget *parent = nullptr);

private:
    NotchManager *m_manager;
};
