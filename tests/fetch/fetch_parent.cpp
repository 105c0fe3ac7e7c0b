// fetch_parent HELPER: starts one request through HELPER and waits for
// ever, so a test can kill this process and look for the helper.
#include "ProcessFetcher.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ProcessFetcher fetcher(QString::fromLocal8Bit(argv[1]));
    fetcher.get(QUrl(QStringLiteral("http://127.0.0.1:1/")), 1024, 60000, &fetcher, [](std::optional<QByteArray>) {});
    return app.exec();
}
