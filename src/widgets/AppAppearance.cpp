#include "AppAppearance.h"

#include <QGuiApplication>

AppAppearance::AppAppearance(SystemReader systemIsDark, QObject *parent)
    : QObject(parent), m_systemIsDark(std::move(systemIsDark))
{
}

AppAppearance &AppAppearance::instance()
{
    static AppAppearance appearance;
    return appearance;
}

bool AppAppearance::isDark() const
{
    if (m_override)
        return *m_override;
    if (m_systemIsDark)
        return m_systemIsDark();
    return paletteIsDark(QGuiApplication::palette());
}

void AppAppearance::setOverride(bool dark)
{
    if (!m_systemPalette)
        m_systemPalette = QGuiApplication::palette();
    m_override = dark;
    // The desktop's own palette when it already has the chosen look.
    if (paletteIsDark(*m_systemPalette) == dark)
        QGuiApplication::setPalette(*m_systemPalette);
    else
        QGuiApplication::setPalette(dark ? darkPalette() : lightPalette());
    Q_EMIT changed();
}

bool AppAppearance::paletteIsDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette AppAppearance::darkPalette()
{
    QPalette p(QColor(0x32, 0x32, 0x32), QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 100));
    return p;
}

QPalette AppAppearance::lightPalette()
{
    QPalette p(QColor(0xe8, 0xe8, 0xe8), QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 100));
    return p;
}
