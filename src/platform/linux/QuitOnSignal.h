#pragma once

class QObject;

// SIGTERM and SIGINT (a session ending, Ctrl+C in a terminal) end the event
// loop, so windows close and services stop as on "Quit Brimlet".
void quitOnTerminationSignals(QObject *app);
