#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QVariant>

#include <optional>

// The desktop's light or dark preference, read from the settings portal's
// org.freedesktop.appearance color-scheme and followed while it changes.
// Asynchronous; without a portal the application keeps its default look.
class AppearancePortal : public QObject
{
    Q_OBJECT
public:
    // The portal's values: 0 no preference, 1 dark, 2 light.
    enum class ColorScheme { NoPreference, Dark, Light };
    Q_ENUM(ColorScheme)

    explicit AppearancePortal(QDBusConnection bus, QObject *parent = nullptr);

    // Asks the portal once and listens for its changes.
    void start();
    ColorScheme colorScheme() const { return m_scheme; }
    // Started and not answered yet.
    bool isPending() const { return m_pending; }

    // A reply of ReadOne or Read (a variant, possibly nested) as a scheme.
    static ColorScheme schemeFromReply(const QVariant &value);
    // The palette for a scheme; `fallback` for no preference.
    static QPalette paletteFor(ColorScheme scheme, const QPalette &fallback);

Q_SIGNALS:
    void colorSchemeChanged();
    // The first answer came, or the portal gave none.
    void settled();

private Q_SLOTS:
    // SettingChanged(s namespace, s key, v value), taken as a message so a
    // peer's odd argument types cannot keep it from arriving.
    void onSettingChanged(const QDBusMessage &message);

private:
    void read(bool readOne);
    void apply(ColorScheme scheme);

    QDBusConnection m_bus;
    QPalette m_defaultPalette;
    ColorScheme m_scheme = ColorScheme::NoPreference;
    bool m_pending = false;
};
