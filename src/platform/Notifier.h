#pragma once

#include <QString>

// Desktop notifications. Delivery is best effort: with no notification
// server the notice is dropped, as a refused authorisation would be.
// Every notice is shown at once and plays the desktop's default notice sound.
class Notifier
{
public:
    virtual ~Notifier();
    // `identifier` lets a later notice replace an earlier one with the same id.
    // Title and body are plain text.
    virtual void notify(const QString &identifier, const QString &title, const QString &body) = 0;
};
