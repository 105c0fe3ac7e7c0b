/*
 * Switches starting at login on and off by writing or deleting one desktop entry in the user's
 * autostart folder. registerApp builds the Exec value with execValue, wraps it with entry and
 * saves it; unregisterApp removes the file, and isRegistered looks for it. The file is the only
 * record of the setting, so nothing has to be kept in step with it.
 */
#include "XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {
// Registering, removing and checking all go through this name; changing it would leave entries
// already written out of reach.
const auto kFileName = QStringLiteral("brimlet.desktop");
} // namespace

XdgAutostart::XdgAutostart(QString autostartDir, QString program)
    : m_dir(std::move(autostartDir))
    , m_program(std::move(program))
{
}

XdgAutostart::XdgAutostart()
    : XdgAutostart(defaultDir(), QCoreApplication::applicationFilePath())
{
}

QString XdgAutostart::defaultDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const
{
    return m_dir + QLatin1Char('/') + kFileName;
}

std::optional<QString> XdgAutostart::execValue(const QString &program)
{
    // A relative path would depend on the folder or PATH of the session that reads the entry.
    if (!program.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Quoting rule first: the argument in double quotes, with the double
    // quote, backtick, dollar and backslash escaped by a backslash, and %
    // doubled as the field-code escape.
    QString quoted = QStringLiteral("\"");
    // The path /opt/a$b becomes "/opt/a\$b" here, and the second loop doubles the backslash to
    // give "/opt/a\\$b". A reader undoes the two layers in reverse, so their order matters.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Then the string-value escapes, which a reader undoes first.
    QString value;
    for (const QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c.category() == QChar::Other_Control)
            return std::nullopt;
        else
            value += c;
    }
    return value;
}

QByteArray XdgAutostart::entry(const QString &exec)
{
    // The value goes in as it is and must already be escaped by execValue, or a line break in it
    // would start a new key.
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Brimlet\n")
        + "Exec=" + exec.toUtf8() + '\n'
        + QByteArrayLiteral("Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
}

bool XdgAutostart::registerApp(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const auto exec = execValue(m_program);
    if (!exec)
        return fail(QStringLiteral("cannot start %1 from an autostart entry").arg(m_program));
    if (m_dir.isEmpty() || !QDir().mkpath(m_dir))
        return fail(QStringLiteral("cannot create the folder %1").arg(m_dir));
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(entryPath(), file.errorString()));
    // The result of write is not needed: QSaveFile remembers a write error and commit then fails.
    // The entry is replaced only on commit, so a failure leaves the old one in place.
    file.write(entry(*exec));
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(entryPath(), file.errorString()));
    return true;
}

bool XdgAutostart::unregisterApp(QString *error)
{
    QFile file(entryPath());
    // A missing entry counts as success, so unregistering twice does no harm.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = QStringLiteral("cannot remove %1: %2").arg(entryPath(), file.errorString());
    return false;
}

bool XdgAutostart::isRegistered() const
{
    // Tests only that the file exists, not which program it starts.
    return QFile::exists(entryPath());
}
