#pragma once

#include <QObject>
#include <QPointer>

#include <xcb/xcb.h>

#include <deque>
#include <functional>
#include <vector>

class QSocketNotifier;

// Brimlet's own xcb connection for desktop-wide events, read on the UI
// thread through a socket notifier. Replies are taken without blocking:
// each request's handler runs once its reply has arrived.
class X11EventConnection : public QObject
{
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t *)>;
    // `reply` is null when the request failed.
    using ReplyHandler = std::function<void(void *reply)>;

    explicit X11EventConnection(QObject *parent = nullptr);
    ~X11EventConnection() override;

    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // Handlers are skipped once `context` is gone.
    void addEventHandler(QObject *context, EventHandler handler)
    {
        m_eventHandlers.push_back({context, std::move(handler)});
    }
    void whenReplied(QObject *context, unsigned int sequence, ReplyHandler handler);
    // Sends queued requests.
    void flush();

private:
    void drain();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    struct Listener {
        QPointer<QObject> context;
        EventHandler handler;
    };
    std::vector<Listener> m_eventHandlers;
    struct PendingReply {
        unsigned int sequence;
        QPointer<QObject> context;
        ReplyHandler handler;
    };
    std::deque<PendingReply> m_pending;
};
