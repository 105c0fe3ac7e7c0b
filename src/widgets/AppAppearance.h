#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

// The application's own light or dark appearance. Until it is chosen the
// application follows the desktop; a choice lasts for the process only
// and changes the application palette, never the desktop's setting.
class AppAppearance : public QObject
{
    Q_OBJECT
public:
    // Whether the desktop prefers dark; the default reads the palette the
    // platform theme gave the application.
    using SystemReader = std::function<bool()>;

    explicit AppAppearance(SystemReader systemIsDark = {}, QObject *parent = nullptr);

    // The one process-wide appearance, following the session's settings
    // portal when there is one.
    static AppAppearance &instance();

    // Reads the desktop's colour scheme from the settings portal on `bus`
    // (asynchronously) and follows its changes; the palette stands in
    // until it answers, and where it has no preference.
    void watchPortal(const QDBusConnection &bus);
    // A portal answer is still awaited.
    bool systemPending() const { return m_portalPending; }
    // The portal's colour-scheme value: 1 dark, 2 light, else nothing.
    static std::optional<bool> darkFromColorScheme(const QVariant &value);

    // The chosen appearance, else the desktop's.
    bool isDark() const;
    std::optional<bool> override() const { return m_override; }
    void setOverride(bool dark);

    static bool paletteIsDark(const QPalette &palette);
    static QPalette darkPalette();
    static QPalette lightPalette();

Q_SIGNALS:
    void changed();
    // The desktop's preference became known or changed.
    void systemChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setPortalDark(std::optional<bool> dark);

    SystemReader m_systemIsDark;
    std::optional<bool> m_portalDark;
    bool m_portalPending = false;
    std::optional<bool> m_override;
    // The palette before the first choice, to read the desktop's preference.
    std::optional<QPalette> m_systemPalette;
};
