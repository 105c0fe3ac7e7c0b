#pragma once

#include "PreferencesContext.h"

#include <QWidget>

class NotchManager;
class QQuickWidget;

// "Brimlet Preferences": created once, closing only hides it. Hosts the
// Preferences view, which opens on General.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesWindow(NotchManager *manager, QWidget *parent = nullptr);
    // With the given login item, bus and folder dialog (tests).
    PreferencesWindow(NotchManager *manager, PreferencesContext::Platform platform, QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    QQuickWidget *quickWidget() const { return m_quick; }
    PreferencesContext *context() const { return m_context; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    PreferencesContext *m_context;
    QQuickWidget *m_quick;
};
