#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Notices file drags that start anywhere on the desktop, before they reach
// an overlay window. The drag serial goes up once per new drag, after its
// offered data has been read, so a window tells a new drag from one it has
// seen; one serial is shared by all windows. This base class sees no drags.
class DragWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual quint64 dragSerial() const { return 0; }
    // Local file URLs offered by the latest drag; empty for a text drag.
    virtual QList<QUrl> fileUrls() const { return {}; }

Q_SIGNALS:
    void dragSerialChanged();
};
