#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>

#include <QtQml/qqmlregistration.h>
#include <optional>

// Lets a text field of the overlay take typing. The overlay window never
// accepts focus; `request()` lifts that on the field's window and asks the
// window manager to activate it, and the flag comes back when the field
// loses focus, on `release()`, or when this object goes away (the field
// closed, the panel collapsed). Then the keyboard focus goes back to the
// window that had it before, where X11 allows.
class WindowFocusGrant : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)
public:
    explicit WindowFocusGrant(QObject *parent = nullptr);
    ~WindowFocusGrant() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool granted() const { return m_granted; }

    // Makes the item's window take keyboard focus and gives the item focus;
    // waits for the item's window if it has none yet.
    Q_INVOKABLE void request();
    Q_INVOKABLE void release();

Q_SIGNALS:
    void itemChanged();
    void grantedChanged();

private:
    void onActiveFocusChanged();
    void restoreFlag();

    QPointer<QQuickItem> m_item;
    QPointer<QWindow> m_window;
    bool m_granted = false;
    // The window refused focus before the grant: the flag is put back.
    bool m_clearedFlag = false;
    // The item has had focus since the grant.
    bool m_hadFocus = false;
    // The desktop's focus window before the grant.
    std::optional<quint32> m_previousFocus;
    QMetaObject::Connection m_waitForWindow;
};
