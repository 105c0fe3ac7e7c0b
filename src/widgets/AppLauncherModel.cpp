/*
 * Looks up one application for each of four roles, publishes those found as rows, starts one on
 * request and paints application icons. The constructor runs resolveAll() on a pool thread, and
 * its result fills the application list and the rows together, so a row number is valid for both.
 * Lookups by MIME type and launches share one catalog object, while the terminal comes from
 * DesktopEntries.
 */
#include "AppLauncherModel.h"

#include "FutureWatch.h"
#include "Log.h"
#include "XdgApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

bool usable(const QIcon &icon)
{
    // An icon can be non-null and still have no picture to give, so a pixmap is really asked for.
    return !icon.isNull() && !icon.pixmap(32).isNull();
}

XdgApplications &catalog()
{
    // Built at first use, which may happen on the lookup thread or in open(); the language
    // guarantees a single construction either way.
    static XdgApplications applications;
    return applications;
}

} // namespace

AppLauncherModel::AppLauncherModel(QObject *parent)
    : QObject(parent)
{
    whenReady(this, QtConcurrent::run(&AppLauncherModel::resolveAll), [this](const QList<DesktopApplication> &apps) {
        m_apps = apps;
        m_ready = true;
        QList<AppRow> rows;
        for (const DesktopApplication &app : apps)
            rows.append(AppRow{app.id, app.name, app.icon});
        m_rows.assign(rows);
        // Sent after all members are set, so handlers see finished state, and also for an empty
        // result, since ready changes even then.
        Q_EMIT appsChanged();
    });
}

void AppLauncherModel::open(int row)
{
    // The list is empty until the lookup ends, so an early call is ignored like any row out of
    // range.
    if (row < 0 || row >= m_apps.size())
        return;
    const QString error = catalog().launch(m_apps.at(row), {});
    if (!error.isEmpty())
        qCWarning(lcPlatform).noquote() << "app launcher:" << error;
}

double AppLauncherModel::iconSizeFor(double width, int count)
{
    // Written as a negation so that a NaN width also ends here.
    if (count <= 0 || !(width > 0))
        return kIconSize;
    // For 4 icons there are 3 gaps: width 150 gives (150 - 30) / 4 = 30, width 300 gives 67.5, cut
    // to 32, and width 20 gives a negative size, raised to 1.
    return std::clamp((width - kSpacing * (count - 1)) / count, 1.0, kIconSize);
}

std::optional<DesktopApplication> AppLauncherModel::defaultFor(Role role)
{
    QStringList mimeTypes;
    switch (role) {
    case Role::FileManager:
        mimeTypes = {QStringLiteral("inode/directory")};
        break;
    case Role::WebBrowser:
        mimeTypes = {QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/http")};
        break;
    case Role::MailClient:
        mimeTypes = {QStringLiteral("x-scheme-handler/mailto")};
        break;
    case Role::Terminal:
        return findTerminal();
    }
    // The order of the types is a preference: the http handler is asked for only when https has
    // none.
    for (const QString &type : std::as_const(mimeTypes)) {
        const QList<DesktopApplication> apps = catalog().applicationsForMimeType(type);
        if (!apps.isEmpty())
            return apps.first();
    }
    return std::nullopt;
}

QList<DesktopApplication> AppLauncherModel::resolveAll()
{
    QList<DesktopApplication> apps;
    // This order is the row order. A role without an application leaves no gap, and an application
    // serving two roles appears twice.
    for (Role role : {Role::FileManager, Role::WebBrowser, Role::MailClient, Role::Terminal}) {
        if (auto app = defaultFor(role))
            apps.append(*app);
    }
    return apps;
}

std::optional<DesktopApplication> AppLauncherModel::findTerminal()
{
    // The same one that Terminal=true entries open in.
    const auto terminal = DesktopEntries::defaultTerminal();
    return terminal ? std::optional(terminal->app) : std::nullopt;
}

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppIconImage::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Resolved before the signal, because hasIcon is announced by sourceChanged too.
    m_icon = iconFor(source);
    Q_EMIT sourceChanged();
    update();
}

void AppIconImage::setFallbackText(const QString &text)
{
    if (text == m_fallbackText)
        return;
    m_fallbackText = text;
    Q_EMIT sourceChanged();
    update();
}

void AppIconImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

QIcon AppIconImage::iconFor(const QString &source)
{
    QIcon icon;
    // An absolute path is only read as a file, never looked up in the theme; a missing file leaves
    // the icon null and so leads to the generic one.
    if (QFileInfo(source).isAbsolute()) {
        if (QFileInfo(source).isFile())
            icon = QIcon(source);
    } else if (!source.isEmpty()) {
        icon = QIcon::fromTheme(source);
    }
    if (!usable(icon))
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // A null icon is what tells hasIcon() and paint() to use the placeholder.
    return usable(icon) ? icon : QIcon();
}

void AppIconImage::paint(QPainter *painter)
{
    const QRectF rect(QPointF(0, 0), size());
    if (rect.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, m_radius, m_radius);
    painter->setClipPath(clip);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPixmap pixmap = m_icon.isNull() ? QPixmap() : m_icon.pixmap(rect.size().toSize(), dpr);
    // Always a picture: without an icon, the placeholder below.
    if (!pixmap.isNull()) {
        // The source rectangle is in the pixmap's own pixels: at a ratio of 2, a 32 unit item is
        // filled from up to 64 pixels. A smaller pixmap is stretched to the item.
        painter->drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
        return;
    }
    // No icon anywhere: a grey tile with the name's first letter.
    painter->fillRect(rect, QColor(0x5a, 0x5a, 0x5e));
    painter->setPen(Qt::white);
    QFont font = painter->font();
    // Half the tile's height, so 16 for 32; the lower bound is there because a font's pixel size
    // must be above zero.
    font.setPixelSize(qMax(1, int(rect.height() * 0.5)));
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, m_fallbackText.left(1).toUpper());
}
