#pragma once

#include <QStringList>

#include <functional>

// A small menu at the pointer: the user picks one of the titles or none.
class ChoiceMenu
{
public:
    virtual ~ChoiceMenu() = default;
    // `done` runs once with the chosen index, or -1 when the menu closed
    // without a choice. Never blocks.
    virtual void choose(const QStringList &titles, std::function<void(int index)> done) = 0;
};
