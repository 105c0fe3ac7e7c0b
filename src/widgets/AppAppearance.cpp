/*
 * Settles whether the application looks light or dark and sets its palette to match. A choice made
 * here wins, then the portal's stated preference, then the injected reader, then the lightness of
 * the current palette. The desktop's palette is kept aside from the first choice on, so later
 * choices derive from it and not from a palette set here.
 */
#include "AppAppearance.h"

#include "AppearancePortal.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {
// Views reach their engine, not their owner: the appearance rides on it.
constexpr char kEngineProperty[] = "brimletAppearance";
} // namespace

AppAppearance::AppAppearance(SystemReader systemIsDark, QObject *parent)
    : QObject(parent)
    , m_systemIsDark(std::move(systemIsDark))
{
}

void AppAppearance::setFor(QQmlEngine &engine, AppAppearance *appearance)
{
    // The engine holds a guarded pointer, so of() gives null once the appearance is destroyed.
    engine.setProperty(kEngineProperty, QVariant::fromValue(QPointer<AppAppearance>(appearance)));
}

AppAppearance *AppAppearance::of(const QQmlEngine *engine)
{
    return engine ? engine->property(kEngineProperty).value<QPointer<AppAppearance>>().data() : nullptr;
}

void AppAppearance::followDesktop(AppearancePortal *portal)
{
    // This also drops the destroyed handler; otherwise the old portal's end would clear the
    // pointer to the new one.
    if (m_portal)
        disconnect(m_portal, nullptr, this, nullptr);
    m_portal = portal;
    if (!portal)
        return;
    connect(portal, &AppearancePortal::colorSchemeChanged, this, [this] {
        // The portal has just set the desktop's palette.
        m_systemPalette = QGuiApplication::palette();
        // The portal's palette has just replaced the chosen one, so the choice is applied again on
        // top of it.
        if (m_override)
            applyOverride();
        Q_EMIT systemChanged();
    });
    connect(portal, &AppearancePortal::settled, this, &AppAppearance::systemChanged);
    connect(portal, &QObject::destroyed, this, [this] { m_portal = nullptr; });
}

bool AppAppearance::systemPending() const
{
    return m_portal && m_portal->isPending();
}

bool AppAppearance::isDark() const
{
    if (m_override)
        return *m_override;
    // No preference is not taken as light; the question passes on to the reader and the palette.
    if (m_portal && m_portal->colorScheme() != AppearancePortal::ColorScheme::NoPreference)
        return m_portal->colorScheme() == AppearancePortal::ColorScheme::Dark;
    if (m_systemIsDark)
        return m_systemIsDark();
    return paletteIsDark(QGuiApplication::palette());
}

void AppAppearance::setOverride(bool dark)
{
    // Read only while unset, since after a choice the application palette may be the overridden
    // one.
    if (!m_systemPalette)
        m_systemPalette = QGuiApplication::palette();
    m_override = dark;
    applyOverride();
    Q_EMIT changed();
}

void AppAppearance::applyOverride()
{
    // Both optionals must be set here, and both callers see to that first.
    const bool dark = *m_override;
    // The desktop's own palette when it already has the chosen look.
    if (paletteIsDark(*m_systemPalette) == dark)
        QGuiApplication::setPalette(*m_systemPalette);
    else
        QGuiApplication::setPalette(AppearancePortal::paletteFor(dark ? AppearancePortal::ColorScheme::Dark
                                                                      : AppearancePortal::ColorScheme::Light,
                                                                 *m_systemPalette));
}

bool AppAppearance::paletteIsDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a grey window of 50 is dark and one of 239 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}
