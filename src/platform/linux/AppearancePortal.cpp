/*
 * Turns the desktop portal's colour scheme into the application palette. start() subscribes to
 * SettingChanged and sends one asynchronous read; the reply and later signals both pass through
 * schemeFromReply() to apply(), which stores the scheme, sets the palette and emits
 * colorSchemeChanged(). m_pending spans the time from start() to the first outcome, so that
 * settled() can report it. An error reply leaves the palette and scheme untouched.
 */
#include "AppearancePortal.h"

#include "DBusReply.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kTimeoutMs = 3000;

// Unwraps D-Bus variants down to the plain value.
QVariant unwrap(QVariant v)
{
    // A variant inside a variant arrives either as QDBusVariant or as a still packed
    // QDBusArgument, so each round peels one layer of either kind. Four rounds bound the work on a
    // value nested by a peer; what is left then goes back as it is.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.typeId() == qMetaTypeId<QDBusVariant>()) {
            v = qvariant_cast<QDBusVariant>(v).variant();
        } else if (v.typeId() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
            if (arg.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
        } else {
            break;
        }
    }
    return v;
}
} // namespace

// The palette is captured here, before apply() replaces it, so that a later change to no
// preference can bring the original look back.
AppearancePortal::AppearancePortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_defaultPalette(QGuiApplication::palette())
{
}

void AppearancePortal::start()
{
    if (!m_bus.isConnected())
        return;
    // Subscribes before reading, so a change made while the read is under way is not missed.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    m_pending = true;
    read(true);
}

void AppearancePortal::read(bool readOne)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       readOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << kNamespace << kKey;
    DBusReply::whenDone(m_bus.asyncCall(call, kTimeoutMs), this, [this, readOne](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Portals before version 2 only have Read.
            if (readOne && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
                // m_pending stays true across this second call, so settled() waits for its
                // outcome. With readOne false the branch cannot be taken again, which limits the
                // fallback to one try.
                read(false);
                return;
            }
            qCInfo(lcPlatform, "no desktop appearance preference (%s); keeping the default look",
                   qUtf8Printable(reply.errorName()));
            m_pending = false;
            Q_EMIT settled();
            return;
        }
        // A reply without arguments counts as no preference, yet still goes through apply() and so
        // settles the request.
        apply(reply.arguments().isEmpty() ? ColorScheme::NoPreference
                                          : schemeFromReply(reply.arguments().constFirst()));
    });
}

void AppearancePortal::onSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() == 3 && args.at(0).toString() == kNamespace && args.at(1).toString() == kKey)
        apply(schemeFromReply(args.at(2)));
}

AppearancePortal::ColorScheme AppearancePortal::schemeFromReply(const QVariant &value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint n = v.toUInt(&ok);
    // toUInt() would also convert the string "1" to 1, so strings are turned away by type. A
    // doubly wrapped number 1 unwraps to 1 and gives Dark, while 3 falls to the default and gives
    // NoPreference.
    if (!ok || v.typeId() == QMetaType::QString)
        return ColorScheme::NoPreference;
    switch (n) {
    case 1:
        return ColorScheme::Dark;
    case 2:
        return ColorScheme::Light;
    default:
        return ColorScheme::NoPreference;
    }
}

QPalette AppearancePortal::paletteFor(ColorScheme scheme, const QPalette &fallback)
{
    if (scheme == ColorScheme::NoPreference)
        return fallback;
    QPalette p;
    const bool dark = scheme == ColorScheme::Dark;
    const QColor window = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xef, 0xef, 0xef);
    const QColor base = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1e, 0x1e, 0x1e);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xf5, 0xf5, 0xf5);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x90, 0x90, 0x90) : QColor(0x80, 0x80, 0x80));
    // The accent colour is kept from the fallback palette in both schemes.
    p.setColor(QPalette::Highlight, fallback.color(QPalette::Highlight));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group covers all groups, so the disabled colours must come after
    // the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Disabled, QPalette::Text, dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0));
    return p;
}

void AppearancePortal::apply(ColorScheme scheme)
{
    // The flag is cleared before any signal goes out, so slots already see isPending() as false.
    // The old value is kept to emit settled() for the first outcome but not for later changes.
    const bool wasPending = m_pending;
    m_pending = false;
    m_scheme = scheme;
    QGuiApplication::setPalette(paletteFor(scheme, m_defaultPalette));
    Q_EMIT colorSchemeChanged();
    if (wasPending)
        Q_EMIT settled();
}
