#pragma once

#include "DragWatcher.h"

#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

class GlobalInputHub;
class X11EventConnection;

// A new owner of XdndSelection is a new drag. Its files come from
// converting the selection to text/uri-list into a property of our own
// hidden window, bounded in size and time; the drag serial goes up once
// that answer (or its absence) is in.
class X11DragWatcher final : public DragWatcher
{
    Q_OBJECT
public:
    static constexpr int conversionTimeoutMs = 1000;
    // Larger answers (or incremental transfers) are refused.
    static constexpr quint32 maxDataBytes = 1024 * 1024;

    X11DragWatcher(std::shared_ptr<X11EventConnection> connection, GlobalInputHub *hub, QObject *parent = nullptr);
    ~X11DragWatcher() override;

    quint64 dragSerial() const override { return m_dragSerial; }
    QList<QUrl> fileUrls() const override { return m_files; }

private:
    void internAtoms();
    void start();
    void handleEvent(const void *event);
    void convert(xcb_timestamp_t time);
    void readProperty();
    void finish(const QList<QUrl> &files);

    std::shared_ptr<X11EventConnection> m_connection;
    QPointer<GlobalInputHub> m_hub;
    xcb_window_t m_window = 0;
    quint8 m_xfixesFirstEvent = 0;
    xcb_atom_t m_selection = XCB_NONE;
    xcb_atom_t m_uriList = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    int m_atomsPending = 0;
    bool m_converting = false;
    xcb_timestamp_t m_requestTime = 0;
    // The left button came up before the answer did: the drag is over and
    // its files must not open the panel later.
    bool m_releasedDuringConversion = false;
    QTimer m_timeout;
    quint64 m_dragSerial = 0;
    QList<QUrl> m_files;
};
