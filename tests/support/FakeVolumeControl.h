#pragma once

#include "VolumeControl.h"

#include <QList>

// An output whose readings the test sets; records what is sent. With
// `echoes`, a sent value becomes the reading and is announced, as the
// sound server does.
class FakeVolumeControl final : public VolumeControl
{
public:
    enum Mode { Silent, Echoes };
    explicit FakeVolumeControl(std::optional<int> startPercent = std::nullopt, Mode mode = Silent)
        : percent(startPercent)
        , echoes(mode == Echoes)
    {
    }

    std::optional<int> percent;
    std::optional<bool> mute = false;
    bool echoes = false;
    QList<int> sets;
    QList<bool> muteSets;

    std::optional<int> volumePercent() const override { return percent; }
    std::optional<bool> muted() const override { return mute; }
    void setVolumePercent(int p) override
    {
        sets.append(p);
        if (echoes) {
            percent = p;
            Q_EMIT changed();
        }
    }
    void setMuted(bool m) override
    {
        muteSets.append(m);
        if (echoes) {
            mute = m;
            Q_EMIT changed();
        }
    }
};
