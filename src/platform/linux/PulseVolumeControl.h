#pragma once

#include "VolumeControl.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <pulse/volume.h>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_sink_info;

// VolumeControl over libpulse (PulseAudio, or PipeWire's pulse server):
// the default sink, kept current by a subscription on libpulse's own
// thread; readings reach the owning thread through queued calls. With no
// server nothing is spawned; a lost or missing server is tried again
// after a growing pause.
class PulseVolumeControl final : public VolumeControl
{
    Q_OBJECT
public:
    // `server` as PULSE_SERVER takes it ("unix:/path"); empty = libpulse's
    // usual lookup. `retryMs` is the first pause before connecting again.
    explicit PulseVolumeControl(const QString &server = {}, QObject *parent = nullptr, int retryMs = 2000);
    ~PulseVolumeControl() override;

    std::optional<int> volumePercent() const override { return m_percent; }
    std::optional<bool> muted() const override { return m_muted; }
    void setVolumePercent(int percent) override;
    void setMuted(bool muted) override;

    bool isConnected() const { return m_connected; }

    static int percentOf(pa_volume_t volume);
    static pa_volume_t volumeOfPercent(int percent);

    // Longest pause between two connection attempts.
    static constexpr int kMaxRetryMs = 60000;

Q_SIGNALS:
    void connectedChanged();

private:
    // Owning thread.
    void connectToServer();
    void dropContext();
    void onContextReady();
    void onContextLost();
    void publish(std::optional<int> percent, std::optional<bool> muted);

    // libpulse's thread, loop lock held.
    static void onContextState(pa_context *context, void *self);
    static void onSubscription(pa_context *context, int type, uint32_t index, void *self);
    static void onSinkInfo(pa_context *context, const pa_sink_info *info, int eol, void *self);
    void requestSinkInfo();

    QByteArray m_server;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr; // created and freed on the owning thread, under the lock

    // Touched only under the loop lock.
    QByteArray m_sinkName;
    pa_cvolume m_sinkVolume{};
    bool m_haveSink = false;
    bool m_contextReady = false;

    // Owning thread.
    std::optional<int> m_percent;
    std::optional<bool> m_muted;
    bool m_connected = false;
    bool m_reportedMissing = false;
    QTimer m_retry;
    int m_firstRetryMs;
    int m_retryMs;
};
