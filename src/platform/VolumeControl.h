#pragma once

#include <QObject>

#include <optional>

// The default output's volume and mute state. Readings are cached and
// kept current by the backend, so reading never waits on the sound server;
// setters return at once and the change comes back through `changed`.
class VolumeControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VolumeControl() override;

    // Loudest channel in percent of the nominal volume (may exceed 100);
    // absent while no sound server or no default output is known.
    virtual std::optional<int> volumePercent() const = 0;
    virtual std::optional<bool> muted() const = 0;

    // Set the loudest channel to `percent` (the balance is kept).
    virtual void setVolumePercent(int percent) = 0;
    virtual void setMuted(bool muted) = 0;
    // Both in one go: volume first, then mute.
    void setVolumeAndMute(int percent, bool muted)
    {
        setVolumePercent(percent);
        setMuted(muted);
    }

Q_SIGNALS:
    // A reading changed, appeared or went away.
    void changed();
};
