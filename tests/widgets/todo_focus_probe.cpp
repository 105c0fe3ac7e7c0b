// The todo view in a window flagged like the overlay (frameless tool window
// that refuses focus, outside the window manager) on a real X server.
// Prints where to click and what reached the service; the X11 test drives it.
// A line "collapse" on stdin drops the view, as the panel's collapse does.
#include "TodoService.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

namespace {
QQuickItem *find(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

void sayWhere(QQuickView &view, const char *name)
{
    QQuickItem *item = find(view.rootObject(), QString::fromLatin1(name));
    if (!item)
        return;
    const QPoint p = view.mapToGlobal(item->mapToScene(item->boundingRect().center()).toPoint());
    say(QByteArray(name) + ' ' + QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y()));
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TodoService todo;
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::Tool
                  | Qt::X11BypassWindowManagerHint);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setColor(Qt::black);
    view.setInitialProperties({{QStringLiteral("todo"), QVariant::fromValue<QObject *>(&todo)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(100, 0, 154, 90);
    view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/Widgets/TodoWidgetView.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();

    QObject::connect(&todo, &TodoService::itemsChanged, [&] {
        if (!todo.items().isEmpty())
            say("added:" + todo.items().first().title.toUtf8());
    });
    // Report what to click and the window's focus flag as the view changes.
    auto *report = new QTimer(&app);
    QByteArray last;
    QObject::connect(report, &QTimer::timeout, [&] {
        if (!view.rootObject())
            return;
        const QByteArray state = QByteArray("flag:") + (view.flags().testFlag(Qt::WindowDoesNotAcceptFocus) ? "1" : "0")
            + (find(view.rootObject(), QStringLiteral("addField")) ? " field" : " nofield");
        if (state == last)
            return;
        last = state;
        say(state);
        sayWhere(view, "addButton");
        sayWhere(view, "addField");
    });
    QTimer::singleShot(300, report, [report] { report->start(50); });

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(line).trimmed() == "collapse") {
            delete view.rootObject();
            say("collapsed");
        }
    });
    return app.exec();
}
