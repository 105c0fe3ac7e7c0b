#pragma once

#include "ApplicationCatalog.h"
#include "ValueListModel.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One application of the zone.
struct AppRow {
    Q_GADGET
    // The desktop entry's id, name and Icon value.
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString id;
    QString name;
    QString icon;
    bool operator==(const AppRow &) const = default;
};

// The app launcher zone: the default file manager, web browser, mail
// client and terminal, in that order, each shown when one is installed.
// The lookups read desktop entries off the UI thread, once per widget:
// an application installed while collapsed shows at the next expansion.
class AppLauncherModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // One AppRow per role that resolved.
    Q_PROPERTY(ValueListModelBase *apps READ appModel CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY appsChanged)

public:
    enum class Role { FileManager, WebBrowser, MailClient, Terminal };
    static constexpr double kIconSize = 32;
    static constexpr double kSpacing = 10;

    explicit AppLauncherModel(QObject *parent = nullptr);

    const ValueListModel<AppRow> &apps() const { return m_rows; }
    ValueListModelBase *appModel() { return &m_rows; }
    bool ready() const { return m_ready; }
    const QList<DesktopApplication> &applications() const { return m_apps; }

    // Starts the application of a row; a failure is only logged.
    Q_INVOKABLE void open(int row);
    // The icon edge that lets `count` icons fit into `width`, at most 32.
    Q_INVOKABLE static double iconSizeFor(double width, int count);

    // Blocking lookups (any thread).
    static std::optional<DesktopApplication> defaultFor(Role role);
    static QList<DesktopApplication> resolveAll();
    // The first installed terminal emulator by its desktop categories.
    static std::optional<DesktopApplication> findTerminal();

Q_SIGNALS:
    void appsChanged();

private:
    QList<DesktopApplication> m_apps;
    ValueListModel<AppRow> m_rows;
    bool m_ready = false;
};

// An application's icon at the item's size with rounded corners: the
// entry's icon file or theme icon, else the theme's generic program icon,
// else a drawn placeholder, so there is always a picture.
class AppIconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The entry's Icon value: a file path or a theme name.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString fallbackText READ fallbackText WRITE setFallbackText NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Whether the picture came from an icon (false: the placeholder).
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY sourceChanged)
public:
    explicit AppIconImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QString fallbackText() const { return m_fallbackText; }
    void setFallbackText(const QString &text);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool hasIcon() const { return !m_icon.isNull(); }

    static QIcon iconFor(const QString &source);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();

private:
    QString m_source;
    QString m_fallbackText;
    QIcon m_icon;
    qreal m_radius = 8;
};
