#pragma once

#include "PreferencesContext.h"

#include <QPointer>
#include <QWidget>

class NotchManager;
class QQuickWidget;

// "Brimlet Preferences": created once, closing only hides it. Hosts the
// Preferences view, which opens on General. The view and its QML engine are
// released while the window is closed and made again when it shows, on the
// section that was last selected.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    // `platform`: the login item, buses and folder dialog the panes use.
    PreferencesWindow(NotchManager *manager, PreferencesContext::Platform platform, QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    // The hosted view; null while the window is closed.
    QQuickWidget *quickWidget() const { return m_quick; }
    PreferencesContext *context() const { return m_context; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createView();
    void releaseView();

    PreferencesContext *m_context;
    QQuickWidget *m_quick = nullptr;
    // A closed view until its deferred deletion has run.
    QPointer<QQuickWidget> m_released;
    QString m_selection = QStringLiteral("General");
};
