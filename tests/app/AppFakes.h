/*
 * Test doubles for the window factory and the screen list. A controller raises the factory's live
 * count when built and lowers it when destroyed, so tests can tell windows that exist now from
 * windows ever made.
 */
#pragma once

#include "NotchWindowControllerFactory.h"

#include <QList>

#include <memory>

// Window controllers that only count, over screens that need no display.
class FakeWindows final : public NotchWindowControllerFactory
{
public:
    class Controller final : public OverlayController
    {
    public:
        explicit Controller(FakeWindows *owner)
            : m_owner(owner)
        {
            ++m_owner->live;
        }
        ~Controller() override { --m_owner->live; }
        void close() override { ++m_owner->closed; }

    private:
        // Not owned. It must outlive the controller, whose destructor writes through it.
        FakeWindows *m_owner;
    };

    std::unique_ptr<OverlayController> create(QScreen *screen, const NotchWindowConfig &config,
                                              const NotchServices &services) override
    {
        Q_UNUSED(screen);
        Q_UNUSED(services);
        ++created;
        configs << config;
        return std::make_unique<Controller>(this);
    }

    int created = 0;
    int closed = 0;
    int live = 0;
    QList<NotchWindowConfig> configs;
};

class FakeScreens final : public ScreenList
{
public:
    explicit FakeScreens(int count = 2)
        : count(count)
    {
    }
    // The entries are null, so their number is all that a test can vary.
    QList<QScreen *> screens() const override { return QList<QScreen *>(count, nullptr); }
    void change(int newCount)
    {
        count = newCount;
        Q_EMIT screensChanged();
    }

    int count;
};
