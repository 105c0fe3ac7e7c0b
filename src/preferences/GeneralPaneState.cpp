/*
 * Holds the launch-at-login switch and scales the notch's measurements down for the preview. The
 * switch is a cached flag, written through to the login item on a change, while the preview sizes
 * are computed from the manager on each read and announced together by one signal.
 */
#include "GeneralPaneState.h"

#include "LoginItem.h"
#include "NotchManager.h"
#include "PreferencesContext.h"
#include "PrefsFormat.h"

GeneralPaneState::GeneralPaneState(QObject *parent)
    : QObject(parent)
{
}

// Writes the login status straight to the field, because setLaunchAtLogin() would register or
// remove the item.
void GeneralPaneState::setContext(PreferencesContext *context)
{
    if (m_context == context)
        return;
    // manager() looks through m_context, so the old manager has to be found before the context is
    // replaced.
    if (NotchManager *old = manager())
        disconnect(old, nullptr, this, nullptr);
    m_context = context;
    if (NotchManager *m = manager()) {
        connect(m, &NotchManager::notchWidthChanged, this, &GeneralPaneState::previewChanged);
        connect(m, &NotchManager::notchHeightChanged, this, &GeneralPaneState::previewChanged);
        connect(m, &NotchManager::cornerRadiusChanged, this, &GeneralPaneState::previewChanged);
    }
    // The switch shows the status at the moment the pane is made.
    m_launchAtLogin = m_context && m_context->loginItem() && m_context->loginItem()->isRegistered();
    Q_EMIT contextChanged();
    Q_EMIT launchAtLoginChanged();
    Q_EMIT previewChanged();
}

void GeneralPaneState::setLaunchAtLogin(bool on)
{
    if (m_launchAtLogin == on)
        return;
    // Set before the attempt, so that the correcting call below compares the item's real status
    // with the requested one and returns at once if they agree.
    m_launchAtLogin = on;
    Q_EMIT launchAtLoginChanged();

    LoginItem *item = m_context ? m_context->loginItem() : nullptr;
    if (!item)
        return;
    const bool ok = on ? item->registerApp(nullptr) : item->unregisterApp(nullptr);
    // The error is neither shown nor logged: the switch tells the truth.
    if (!ok)
        setLaunchAtLogin(item->isRegistered());
}

NotchManager *GeneralPaneState::manager() const
{
    return m_context ? m_context->manager() : nullptr;
}

double GeneralPaneState::previewWidth() const
{
    // A notch 200 points wide gives 110; without a manager the size is 0.
    return manager() ? manager()->notchWidth() * kPreviewScale : 0;
}

double GeneralPaneState::previewHeight() const
{
    return manager() ? manager()->notchHeight() * kPreviewScale : 0;
}

double GeneralPaneState::previewRadius() const
{
    return manager() ? manager()->cornerRadius() * kPreviewScale : 0;
}

QString GeneralPaneState::formatPoints(double v)
{
    return PrefsFormat::points(v);
}
