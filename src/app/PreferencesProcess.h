#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>

// The Preferences window runs in a process of its own, brimlet-preferences,
// so that Qt Quick Controls, its styles and the window's engine leave
// memory when it closes (Qt never unloads them from a process). Both
// processes share the settings file and follow each other's changes.
//
// Its standard input carries "show" (come forward); end of file makes it
// quit. When the user closes it, it reports where it was and which section
// it showed ("closed X Y W H SECTION"), so the next opening comes back the
// same.
class PreferencesProcess : public QObject
{
    Q_OBJECT
public:
    // `program`: the brimlet-preferences binary; empty: none was found.
    explicit PreferencesProcess(QString program, QObject *parent = nullptr);
    // Ends a running window within about a second.
    ~PreferencesProcess() override;

    // brimlet-preferences beside the binary in `binaryDir` (a build tree) or
    // in Brimlet's libexec folder; empty when neither has it.
    static QString find(const QString &binaryDir);

    // Starts the window, or brings the running one forward.
    void open();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // What the last closed window reported; a null frame and an empty
    // section before the first.
    QRect frame() const { return m_frame; }
    QString section() const { return m_section; }

    // One report line, e.g. "closed 10 20 820 740 Drop Actions"; false when
    // the line is anything else.
    static bool parseClosed(const QByteArray &line, QRect *frame, QString *section);

Q_SIGNALS:
    // The process ended (closed by the user, crashed or killed).
    void finished();

private:
    void readReports();

    QString m_program;
    QProcess m_process;
    QByteArray m_pending;
    QRect m_frame;
    QString m_section;
};
