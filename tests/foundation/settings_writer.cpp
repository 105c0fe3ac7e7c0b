// Writes COUNT integer settings PREFIX0..PREFIXn to the store at PATH, as
// another Brimlet process would. It says "ready" once its store is open
// and starts when a line arrives on stdin, so several writers can be let
// go together.
#include "SettingsStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    SettingsStore store(args.at(1));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        store.setInteger(args.at(2) + QString::number(i), i);
        if (!store.lastWriteSucceeded())
            return 1;
    }
    return 0;
}
