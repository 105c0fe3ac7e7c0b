/*
 * Keeps a percent and mute reading of the default sink and sends changes to it, working across two
 * threads. connectToServer opens a context; once that is ready, a callback on libpulse's thread
 * subscribes to events and requests the sink, and later sink or server events request it again.
 * onSinkInfo keeps the raw sink under the loop lock and queues the reading to publish on the
 * owning thread. The setters lock the loop, act on that kept sink and leave the reading to the
 * next event. A lost context is dropped on the owning thread before the retry timer connects
 * again.
 */
#include "PulseVolumeControl.h"

#include "Log.h"

#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cmath>

namespace {
// The server resolves this name at each request, so a new default sink needs no tracking by name.
const char kDefaultSink[] = "@DEFAULT_SINK@";

// Holds the loop lock for a scope, so early returns release it too. For the owning thread only:
// libpulse's callbacks already run with the lock held and must not take it this way.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// Gives up our reference; the operation still runs and calls back. A request that could not be
// made returns null.
void release(pa_operation *op)
{
    if (op)
        pa_operation_unref(op);
}
} // namespace

// A first pause below 1 ms is raised to 1, since doubling 0 would never lengthen it. If the thread
// cannot start, m_loop stays null, which connectToServer and the setters test before locking.
PulseVolumeControl::PulseVolumeControl(const QString &server, QObject *parent, int retryMs)
    : VolumeControl(parent)
    , m_server(server.toUtf8())
    , m_firstRetryMs(std::max(1, retryMs))
    , m_retryMs(m_firstRetryMs)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PulseVolumeControl::connectToServer);
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(lcPlatform) << "could not start the sound-server client thread — volume stays unknown";
        if (m_loop) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
        return;
    }
    connectToServer();
}

PulseVolumeControl::~PulseVolumeControl()
{
    if (!m_loop)
        return;
    // After stop the client thread is gone: nothing runs callbacks or posts
    // to this object any more, and the context can go without the lock.
    pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        // Disconnecting changes the context's state, so the callbacks go first; otherwise
        // onContextState would run on an object being destroyed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
}

// Linear, with PA_VOLUME_NORM (65536) as 100: 32768 gives 50. Amplified sinks read above 100, as
// 98304 gives 150.
int PulseVolumeControl::percentOf(pa_volume_t volume)
{
    return int(std::lround(double(volume) * 100.0 / double(PA_VOLUME_NORM)));
}

// The inverse of percentOf, with input held between 0 and PA_VOLUME_UI_MAX as a percent: 25 gives
// 16384, -5 gives 0.
pa_volume_t PulseVolumeControl::volumeOfPercent(int percent)
{
    const int bounded = std::clamp(percent, 0, percentOf(PA_VOLUME_UI_MAX));
    return pa_volume_t(std::lround(double(bounded) * double(PA_VOLUME_NORM) / 100.0));
}

void PulseVolumeControl::connectToServer()
{
    if (!m_loop)
        return;
    LoopLock lock(m_loop);
    // A context that is still held is kept, so a repeated call cannot leak or replace it.
    if (m_context)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Brimlet");
    if (!m_context)
        return;
    // Set before connecting, so that no state change goes by unseen.
    pa_context_set_state_callback(m_context, &PulseVolumeControl::onContextState, this);
    // NOAUTOSPAWN: a desktop without a sound server keeps none.
    if (pa_context_connect(m_context, m_server.isEmpty() ? nullptr : m_server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr)
        < 0) {
        // The state callback has not run; report the loss from the event loop.
        QMetaObject::invokeMethod(this, &PulseVolumeControl::onContextLost, Qt::QueuedConnection);
    }
}

void PulseVolumeControl::onContextState(pa_context *context, void *self)
{
    auto *me = static_cast<PulseVolumeControl *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // Must come before requestSinkInfo, which does nothing while this is false.
        me->m_contextReady = true;
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *c, pa_subscription_event_type_t t, uint32_t index, void *s) {
                onSubscription(c, int(t), index, s);
            },
            me);
        // Subscribing before the first read leaves no gap: a change in between raises an event and
        // a second read.
        release(pa_context_subscribe(context,
                                     pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                                     nullptr, nullptr));
        me->requestSinkInfo();
        QMetaObject::invokeMethod(me, &PulseVolumeControl::onContextReady, Qt::QueuedConnection);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Clearing the flags stops the setters at once; the context itself is freed later, by the
        // queued onContextLost.
        me->m_contextReady = false;
        me->m_haveSink = false;
        QMetaObject::invokeMethod(me, &PulseVolumeControl::onContextLost, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void PulseVolumeControl::onSubscription(pa_context *, int type, uint32_t, void *self)
{
    // The type also carries the kind of event (new, change, remove); the mask leaves what it
    // concerns.
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // Any sink event, or a server change (another default sink): read the
    // default sink again. One small request per event.
    if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<PulseVolumeControl *>(self)->requestSinkInfo();
}

void PulseVolumeControl::requestSinkInfo()
{
    if (!m_context || !m_contextReady)
        return;
    release(pa_context_get_sink_info_by_name(m_context, kDefaultSink, &PulseVolumeControl::onSinkInfo, this));
}

void PulseVolumeControl::onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
{
    auto *me = static_cast<PulseVolumeControl *>(self);
    if (eol < 0) {
        // No default sink (none configured, or it just went away).
        me->m_haveSink = false;
        QMetaObject::invokeMethod(
            me, [me] { me->publish(std::nullopt, std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // A successful query calls once with the sink and once more with a positive eol and no data.
    if (eol > 0 || !info)
        return;
    me->m_haveSink = true;
    // The info is valid only during this callback, so the name is copied for the setters.
    me->m_sinkName = QByteArray(info->name);
    me->m_sinkVolume = info->volume;
    // The loudest channel is the reading: channels at 30 and 60 percent read as 60.
    const int percent = percentOf(pa_cvolume_max(&info->volume));
    const bool muted = info->mute != 0;
    QMetaObject::invokeMethod(
        me, [me, percent, muted] { me->publish(percent, muted); }, Qt::QueuedConnection);
}

void PulseVolumeControl::onContextReady()
{
    m_retryMs = m_firstRetryMs;
    m_reportedMissing = false;
    qCDebug(lcPlatform) << "connected to the sound server";
    if (!m_connected) {
        m_connected = true;
        Q_EMIT connectedChanged();
    }
}

void PulseVolumeControl::onContextLost()
{
    // A failed connect may report itself twice.
    if (!m_context && m_retry.isActive())
        return;
    // Must happen before the timer fires, as connectToServer returns early while a context is
    // held.
    dropContext();
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        qCInfo(lcPlatform) << "no sound server — the volume reading stays where it is and volume changes do nothing";
    }
    publish(std::nullopt, std::nullopt);
    if (m_connected) {
        m_connected = false;
        Q_EMIT connectedChanged();
    }
    m_retry.start(m_retryMs);
    // With the default first pause the waits run 2, 4, 8, 16, 32 and then 60 seconds, until
    // onContextReady resets them.
    m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
}

// The client thread is still running here, unlike in the destructor after its stop, so the lock is
// needed.
void PulseVolumeControl::dropContext()
{
    LoopLock lock(m_loop);
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_contextReady = false;
    m_haveSink = false;
}

void PulseVolumeControl::publish(std::optional<int> percent, std::optional<bool> muted)
{
    // Events that leave percent and mute as they were, such as a rename of the sink, emit nothing.
    if (percent == m_percent && muted == m_muted)
        return;
    m_percent = percent;
    m_muted = muted;
    Q_EMIT changed();
}

void PulseVolumeControl::setVolumePercent(int percent)
{
    if (!m_loop)
        return;
    LoopLock lock(m_loop);
    if (!m_context || !m_contextReady || !m_haveSink)
        return;
    pa_cvolume target = m_sinkVolume;
    // Scales the loudest channel to the target and the others with it, keeping the balance:
    // channels at 30 and 60 percent set to 30 become 15 and 30. The copy leaves m_sinkVolume as
    // last reported.
    pa_cvolume_scale(&target, volumeOfPercent(percent));
    release(pa_context_set_sink_volume_by_name(m_context, m_sinkName.constData(), &target, nullptr, nullptr));
}

void PulseVolumeControl::setMuted(bool muted)
{
    if (!m_loop)
        return;
    LoopLock lock(m_loop);
    if (!m_context || !m_contextReady || !m_haveSink)
        return;
    release(pa_context_set_sink_mute_by_name(m_context, m_sinkName.constData(), muted ? 1 : 0, nullptr, nullptr));
}
