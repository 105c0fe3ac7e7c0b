#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects log messages while alive, passing each one on to the handler
// before it. Keeps the categories named `category`, or starting with it
// when it ends in a dot; every category when empty. Messages may come
// from any thread.
class LogCapture
{
public:
    explicit LogCapture(const char *category = "");
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // "category: message", oldest first.
    QStringList lines() const;
    // The messages alone.
    QStringList messages() const;
    // Messages that contain `text`.
    int count(const QString &text) const;
    // Messages that are exactly `text`.
    int countExact(const QString &text) const;
    void clear();

private:
    struct Line {
        QString category;
        QString message;
    };
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    bool keeps(const char *category) const;

    const QByteArray m_category;
    LogCapture *m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
