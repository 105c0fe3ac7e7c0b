#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "NotchManager.h"
#include "PreferencesContext.h"

// The General pane's own state: the launch-at-login switch, read from the
// login item when the pane is made, and the preview's size.
class GeneralPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PreferencesContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    // The collapsed notch at the preview's scale, in points.
    Q_PROPERTY(double previewWidth READ previewWidth NOTIFY previewChanged)
    Q_PROPERTY(double previewHeight READ previewHeight NOTIFY previewChanged)
    Q_PROPERTY(double previewRadius READ previewRadius NOTIFY previewChanged)

public:
    static constexpr double kPreviewScale = 0.55;

    explicit GeneralPaneState(QObject *parent = nullptr);

    PreferencesContext *context() const { return m_context; }
    void setContext(PreferencesContext *context);

    bool launchAtLogin() const { return m_launchAtLogin; }
    // Registers or removes the login item on a change; after a failure the
    // switch goes back to the item's real status.
    void setLaunchAtLogin(bool on);

    double previewWidth() const;
    double previewHeight() const;
    double previewRadius() const;

    Q_INVOKABLE static QString formatPoints(double v);

Q_SIGNALS:
    void contextChanged();
    void launchAtLoginChanged();
    void previewChanged();

private:
    NotchManager *manager() const;

    QPointer<PreferencesContext> m_context;
    bool m_launchAtLogin = false;
};
