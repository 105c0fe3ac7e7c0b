#pragma once

#include "ChoiceMenu.h"

// The choice as a context menu at the pointer. Needs a QApplication.
class PopupChoiceMenu : public ChoiceMenu
{
public:
    void choose(const QStringList &titles, std::function<void(int index)> done) override;
};
