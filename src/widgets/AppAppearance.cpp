#include "AppAppearance.h"

#include "Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
} // namespace

AppAppearance::AppAppearance(SystemReader systemIsDark, QObject *parent)
    : QObject(parent), m_systemIsDark(std::move(systemIsDark))
{
}

AppAppearance &AppAppearance::instance()
{
    static AppAppearance *appearance = [] {
        auto *a = new AppAppearance;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            a->watchPortal(bus);
        return a;
    }();
    return *appearance;
}

void AppAppearance::watchPortal(const QDBusConnection &bus)
{
    QDBusConnection connection = bus;
    connection.connect(kPortalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings, QStringLiteral("Read"));
    read << kGroup << kKey;
    m_portalPending = true;
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(read, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        m_portalPending = false;
        if (reply.isError()) {
            qCDebug(lcPlatform) << "no desktop colour scheme from the settings portal:" << reply.error().name();
            Q_EMIT systemChanged();
            return;
        }
        setPortalDark(darkFromColorScheme(reply.value().variant()));
    });
}

std::optional<bool> AppAppearance::darkFromColorScheme(const QVariant &value)
{
    // Read wraps the value in one more variant than the setting has.
    QVariant v = value;
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok || (v.metaType() != QMetaType::fromType<uint>() && v.metaType() != QMetaType::fromType<int>()))
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

void AppAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == kGroup && key == kKey)
        setPortalDark(darkFromColorScheme(value.variant()));
}

void AppAppearance::setPortalDark(std::optional<bool> dark)
{
    m_portalDark = dark;
    Q_EMIT systemChanged();
}

bool AppAppearance::isDark() const
{
    if (m_override)
        return *m_override;
    if (m_portalDark)
        return *m_portalDark;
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
