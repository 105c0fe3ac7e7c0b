#pragma once

#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

class AppearancePortal;
class QQmlEngine;

// The application's own light or dark appearance. Until it is chosen the
// application follows the desktop; a choice lasts for the process only
// and changes the application palette, never the desktop's setting.
class AppAppearance : public QObject
{
    Q_OBJECT
public:
    // Whether the desktop prefers dark where the portal does not say; the
    // default reads the palette the platform theme gave the application.
    using SystemReader = std::function<bool()>;

    explicit AppAppearance(SystemReader systemIsDark = {}, QObject *parent = nullptr);

    // The appearance that QML objects made by `engine` follow (the quick
    // toggles); none until it is set.
    static void setFor(QQmlEngine &engine, AppAppearance *appearance);
    static AppAppearance *of(const QQmlEngine *engine);

    // Takes the desktop's preference from the settings portal (which also
    // applies the desktop's palette); a choice made here stays in force
    // when the desktop changes.
    void followDesktop(AppearancePortal *portal);
    // A portal answer is still awaited.
    bool systemPending() const;

    // The chosen appearance, else the desktop's.
    bool isDark() const;
    std::optional<bool> override() const { return m_override; }
    void setOverride(bool dark);

    static bool paletteIsDark(const QPalette &palette);

Q_SIGNALS:
    void changed();
    // The desktop's preference became known or changed.
    void systemChanged();

private:
    void applyOverride();

    SystemReader m_systemIsDark;
    AppearancePortal *m_portal = nullptr;
    std::optional<bool> m_override;
    // The palette before the first choice, to read the desktop's preference.
    std::optional<QPalette> m_systemPalette;
};
