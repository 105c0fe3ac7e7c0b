#include "Log.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Log::installMessagePattern();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}
