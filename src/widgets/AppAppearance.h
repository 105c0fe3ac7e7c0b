#pragma once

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

    // The one process-wide appearance.
    static AppAppearance &instance();

    // The chosen appearance, else the desktop's.
    bool isDark() const;
    std::optional<bool> override() const { return m_override; }
    void setOverride(bool dark);

    static bool paletteIsDark(const QPalette &palette);
    static QPalette darkPalette();
    static QPalette lightPalette();

Q_SIGNALS:
    void changed();

private:
    SystemReader m_systemIsDark;
    std::optional<bool> m_override;
    // The palette before the first choice, to read the desktop's preference.
    std::optional<QPalette> m_systemPalette;
};
