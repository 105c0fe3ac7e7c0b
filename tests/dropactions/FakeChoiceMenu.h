#pragma once

#include "ChoiceMenu.h"

#include <QTimer>

// Answers every menu with a preset index, on the next event-loop turn.
class FakeChoiceMenu : public ChoiceMenu
{
public:
    int pick = 0;
    QStringList lastTitles;
    int shown = 0;

    void choose(const QStringList &titles, std::function<void(int)> done) override
    {
        lastTitles = titles;
        ++shown;
        QTimer::singleShot(0, [done, index = pick] { done(index); });
    }
};
