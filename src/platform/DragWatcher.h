#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Notices file drags that start anywhere on the desktop, before they reach
// an overlay window. The change count goes up once per new drag, after its
// offered data has been read, like a drag pasteboard's change count; one
// count is shared by all windows. This base class sees no drags.
class DragWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual quint64 changeCount() const { return 0; }
    // Local file URLs offered by the latest drag; empty for a text drag.
    virtual QList<QUrl> fileUrls() const { return {}; }

Q_SIGNALS:
    void changeCountChanged();
};
