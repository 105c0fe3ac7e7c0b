/*
 * Shows one QML view in a real window and lets a test find its items by objectName, read them and
 * send them mouse events. The constructor does all the loading, so check ok() first: model() uses
 * the root object without testing it. item() and text() wait for the view to settle, while
 * visibleItems() reports only the present moment and needs a QTRY macro around it when the view is
 * still changing.
 */
#pragma once

// One zone view loaded from its module URL in a window of a zone's size.
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

struct ZoneView {
    QQuickView view;

    ZoneView(const QString &file, const QVariantMap &properties, QSize size = QSize(154, 90))
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::black);
        // Initial properties apply when the root object is created, so they must be set before
        // setSource().
        view.setInitialProperties(properties);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/Widgets/") + file));
        view.show();
    }
    bool ok() const { return view.status() == QQuickView::Ready && view.rootObject(); }
    QString errors() const { return view.errors().isEmpty() ? QString() : view.errors().first().toString(); }

    template<typename T = QObject>
    T *model() const
    {
        return qvariant_cast<T *>(view.rootObject()->property("model"));
    }
    // Visible items of this name in the visual tree (repeated delegates
    // have no QObject parent), in tree order.
    QList<QQuickItem *> visibleItems(const char *name) const
    {
        QList<QQuickItem *> out;
        collect(qobject_cast<QQuickItem *>(view.rootObject()), QLatin1String(name), out);
        return out;
    }
    static void collect(QQuickItem *item, QLatin1String name, QList<QQuickItem *> &out)
    {
        // A hidden item cuts off its whole subtree, so nothing below it is found.
        if (!item || !item->isVisible())
            return;
        if (item->objectName() == name)
            out << item;
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, name, out);
    }
    // The one visible item of this name, waiting for loaders to settle.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const auto all = visibleItems(name);
                // Two matches count as none: the wait goes on, and after 2 s the result is null.
                found = all.size() == 1 ? all.first() : nullptr;
                return found != nullptr;
            },
            2000);
        return found;
    }
    QString text(const char *name) const
    {
        QQuickItem *i = item(name);
        // The marker makes a failed comparison name the item that was absent.
        return i ? i->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    void click(QQuickItem *item)
    {
        // The item must not be null. Scene coordinates are the window's own, which is what QTest
        // expects.
        QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
    }
    void hover(QQuickItem *item) { QTest::mouseMove(&view, item->mapToScene(item->boundingRect().center()).toPoint()); }
    void snapshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(SNAPSHOT_DIR));
        view.grabWindow().save(QStringLiteral(SNAPSHOT_DIR "/") + name + QStringLiteral(".png"));
    }
};
