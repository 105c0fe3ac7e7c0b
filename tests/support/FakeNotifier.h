/*
 * Appends each notice to a public list that a test can read back.
 */
#pragma once

#include "Notifier.h"

#include <QList>
#include <QString>

// A notifier that keeps every notice, oldest first.
class FakeNotifier final : public Notifier
{
public:
    struct Notice {
        QString identifier;
        QString title;
        QString body;
        // Compares all three fields, which also lets whole lists of notices be compared with ==.
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    void notify(const QString &identifier, const QString &title, const QString &body) override
    {
        notices.append(Notice{identifier, title, body});
    }

    QList<Notice> notices;
};
