/*
 * Lifts a window's refusal of keyboard focus for as long as one item needs it. A request made
 * before the item has a window waits for the window change and then runs again; otherwise it
 * records the window, its flag and the desktop's focus, then asks for activation and item focus.
 * Release, loss of active focus and a change of item all end in the same restore step, which also
 * clears the record.
 */
#include "WindowFocusGrant.h"

#include "DesktopInput.h"

#include <QQuickWindow>

WindowFocusGrant::WindowFocusGrant(QObject *parent)
    : QObject(parent)
{
}

WindowFocusGrant::~WindowFocusGrant()
{
    // Not release(), so that no grantedChanged goes out from an object being destroyed.
    restoreFlag();
}

void WindowFocusGrant::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    release();
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::activeFocusChanged, this, &WindowFocusGrant::onActiveFocusChanged);
    Q_EMIT itemChanged();
}

void WindowFocusGrant::request()
{
    if (!m_item)
        return;
    if (!m_item->window()) {
        // Just created, not yet in its window.
        if (!m_waitForWindow)
            m_waitForWindow = connect(m_item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
                if (!window)
                    return;
                disconnect(m_waitForWindow);
                request();
            });
        return;
    }
    QWindow *window = m_item->window();
    // A repeated request keeps the first record: by then the desktop's focus may be this very
    // window.
    if (!m_granted) {
        m_window = window;
        m_previousFocus = desktopInputFocus();
        m_clearedFlag = window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
        if (m_clearedFlag)
            window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        m_granted = true;
        m_hadFocus = m_item->hasActiveFocus();
        Q_EMIT grantedChanged();
    }
    window->requestActivate();
    m_item->forceActiveFocus(Qt::MouseFocusReason);
}

void WindowFocusGrant::release()
{
    if (!m_granted)
        return;
    restoreFlag();
    Q_EMIT grantedChanged();
}

void WindowFocusGrant::restoreFlag()
{
    if (m_granted && m_window && m_clearedFlag) {
        m_window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        // Typing would otherwise go to an overlay that shows no field.
        if (m_previousFocus && *m_previousFocus != quint32(m_window->winId()))
            returnInputFocus(*m_previousFocus, quint32(m_window->winId()));
    }
    m_previousFocus.reset();
    m_granted = false;
    m_hadFocus = false;
    m_clearedFlag = false;
    m_window.clear();
}

void WindowFocusGrant::onActiveFocusChanged()
{
    if (!m_granted || !m_item)
        return;
    if (m_item->hasActiveFocus())
        m_hadFocus = true;
    else if (m_hadFocus)
        release();
}
