#pragma once

#include "PreferencesContext.h"

#include <QWidget>

class NotchManager;
class QQuickWidget;

// "Brimlet Preferences": hosts the Preferences view, on the section given
// (General when none is). It lives as long as the Preferences process,
// which ends when the window closes.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    // `platform`: the login item, buses and folder dialog the panes use.
    PreferencesWindow(NotchManager *manager, PreferencesContext::Platform platform,
                      const QString &selection = QString(), QWidget *parent = nullptr);
    ~PreferencesWindow() override;

    // Null when the view failed to load.
    QQuickWidget *quickWidget() const { return m_quick; }
    PreferencesContext *context() const { return m_context; }
    // The section shown now.
    QString selection() const;

Q_SIGNALS:
    // The user closed the window.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PreferencesContext *m_context;
    QQuickWidget *m_quick = nullptr;
    QString m_selection;
};
