#include "ProcessSetup.h"

#include "FreeHeap.h"
#include "Log.h"

#include <QQuickWindow>

void setUpBrimletProcess()
{
    Log::installMessagePattern();
    keepLargeBlocksOutOfHeap();
    // The surfaces are small (the overlay at most 800 x 110 points): Qt
    // Quick's software renderer draws them cheaply and spares the process a
    // GL driver (on a software rasteriser that alone is some 80 MiB).
    // QT_QUICK_BACKEND still picks another one.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
