#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class DropActionsService;

// The short notice of one overlay window ("Monitor connected", a drop's
// result), shown for 3 s over whichever face is up. It belongs to the
// window, not to the strip, so a result that lands while the panel is open
// is seen there and a strip built during the 3 s still shows it.
class OverlayNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
public:
    static constexpr int kDurationMs = 3000;

    // The status current now raises no notice; later changes of it do.
    explicit OverlayNotice(DropActionsService *dropService, int durationMs = kDurationMs, QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool hasNotice() const { return !m_text.isNull(); }
    const QTimer &timer() const { return m_timer; }

    // Replaces a shown notice; each stays its own full time.
    void show(const QString &text);
    void clear();

    // "Monitor connected" / "Monitor disconnected" for a change in the
    // number of screens; empty when it did not change or was not known.
    static QString screenNotice(int previousCount, int count);

Q_SIGNALS:
    void changed();

private:
    void onDropStatusChanged();

    QPointer<DropActionsService> m_drop;
    // The drop status last seen: the service announces every assignment,
    // and only a new text is news.
    QString m_lastDropStatus;
    QString m_text; // null: no notice
    QTimer m_timer;
};
