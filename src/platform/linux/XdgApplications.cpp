/*
 * Finds the applications that can open a file or MIME type, and starts them. Desktop entries and
 * mimeapps.list files both go through parseIni into nested hashes; fromIni turns an entry into a
 * DesktopApplication or rejects it. The lookup puts the default application first and then the
 * associations, walking from the most specific type to its ancestors. Launching expands the Exec
 * line into one argument list per process, puts the terminal's words in front where the entry
 * needs one, and starts each list detached. Nothing is cached between calls, so each lookup reads
 * the entries from disk again.
 */
#include "XdgApplications.h"

#include "Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {

using Group = QHash<QString, QString>;
using IniFile = QHash<QString, Group>;

// Desktop-entry value escapes: \s \n \t \r \\ (and \; inside lists).
QString unescapeValue(const QString &raw)
{
    // Works in one pass, so an escaped backslash cannot start a second escape: the four characters
    // \\sb become \sb, while \sb alone becomes a space and b. A lone backslash at the end stays.
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw[++i];
        switch (n.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // An unknown escape keeps its backslash, so a later reader such as expandExec still
            // sees it.
            out += QLatin1Char('\\');
            out += n;
            break;
        }
    }
    return out;
}

// Splits at semicolons that have no backslash before them: a\;b;c; gives "a;b" and "c". The
// closing semicolon adds no item, and blank items are dropped. Other escapes stay as they are.
QStringList splitList(const QString &raw)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size() && raw[i + 1] == QLatin1Char(';')) {
            current += QLatin1Char(';');
            ++i;
        } else if (raw[i] == QLatin1Char(';')) {
            items.append(current.trimmed());
            current.clear();
        } else {
            current += raw[i];
        }
    }
    if (!current.trimmed().isEmpty())
        items.append(current.trimmed());
    items.removeAll(QString());
    return items;
}

// Maps group name to key to raw value; escapes are left for the reader of each value, because
// lists and plain strings undo them differently. A group that appears twice is merged, and a
// header with no keys under it leaves no group at all.
IniFile parseIni(const QByteArray &data)
{
    IniFile ini;
    QString group;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        // Trimming also takes off the carriage return of files with CRLF line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        // The first equals sign splits the line, so "Exec=env A=1 prog" keeps "env A=1 prog" as
        // its value. Lines without a key, or before the first group header, are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        // The first definition of a key counts.
        if (!ini[group].contains(key))
            ini[group].insert(key, line.mid(eq + 1).trimmed());
    }
    return ini;
}

IniFile readIni(const QString &path)
{
    // Only regular files of a sane size: a FIFO would block the open and
    // a link to a device would read without end.
    constexpr qint64 kMaxSize = 1 << 20;
    const QFileInfo info(path);
    QFile file(path);
    // Missing, oversized and unreadable files all give an empty result, which callers treat like a
    // file with no groups.
    if (!info.isFile() || info.size() > kMaxSize || !file.open(QIODevice::ReadOnly))
        return {};
    // The read is capped as well, since the file may have grown after the size check.
    return parseIni(file.read(kMaxSize));
}

// The variable holds a colon-separated list: "ubuntu:GNOME" gives two names, and an unset variable
// gives none.
QStringList currentDesktops()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString localized(const Group &g, const QString &key)
{
    const QString locale = QLocale().name(); // "de_DE"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    // For de_DE and the key Name this tries Name[de_DE], Name[de] and then Name. The first key
    // present wins, even with an empty value.
    const QStringList keys{key + QLatin1Char('[') + locale + QLatin1Char(']'),
                           key + QLatin1Char('[') + language + QLatin1Char(']'), key};
    for (const QString &k : keys) {
        if (g.contains(k))
            return unescapeValue(g.value(k));
    }
    return {};
}

bool isTrue(const Group &g, const QString &key)
{
    return g.value(key) == QLatin1String("true");
}

// mimeapps.list files, highest precedence first.
QStringList mimeappsFiles()
{
    // These file names use the desktop name in lower case, so GNOME looks for gnome-mimeapps.list.
    // fromIni compares the names in their own case instead.
    QStringList desktops;
    for (const QString &d : currentDesktops())
        desktops.append(d.toLower());
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList appDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    dirs.append(appDirs);
    QStringList files;
    // Within a folder the desktop's own lists come before the general one, and the config folders
    // come before the application folders. Paths are returned whether or not the files exist.
    for (const QString &dir : std::as_const(dirs)) {
        for (const QString &d : std::as_const(desktops))
            files.append(dir + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

} // namespace

namespace DesktopEntries {

QHash<QString, QString> installed()
{
    QHash<QString, QString> byId;
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &dir : dirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the data folder with slashes turned to dashes:
            // kde/viewer.desktop becomes kde-viewer.desktop.
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // The file is not read here, so a Hidden=true copy in an earlier folder still takes
            // the id. The later file stays masked, which is how a user's copy switches off a
            // system entry.
            if (!byId.contains(id))
                byId.insert(id, path);
        }
    }
    return byId;
}

namespace {
// Shared by parse and parseData, so entries from disk and from bytes pass the same tests.
std::optional<DesktopApplication> fromIni(const IniFile &ini, const QString &path, const QString &id)
{
    const auto groupIt = ini.constFind(QStringLiteral("Desktop Entry"));
    if (groupIt == ini.constEnd())
        return std::nullopt;
    const Group &g = *groupIt;
    if (g.value(QStringLiteral("Type")) != QLatin1String("Application") || isTrue(g, QStringLiteral("Hidden")))
        return std::nullopt;
    const QStringList desktops = currentDesktops();
    const QStringList only = splitList(g.value(QStringLiteral("OnlyShowIn")));
    const QStringList never = splitList(g.value(QStringLiteral("NotShowIn")));
    // With no current desktop this is false for each list: an entry with OnlyShowIn is then
    // rejected, and NotShowIn has no effect.
    auto shownIn = [&](const QStringList &list) {
        for (const QString &d : desktops) {
            if (list.contains(d))
                return true;
        }
        return false;
    };
    if ((!only.isEmpty() && !shownIn(only)) || shownIn(never))
        return std::nullopt;
    const QString tryExec = unescapeValue(g.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty()) {
        // An absolute TryExec is tested as it stands; other values are searched for in PATH.
        const bool found = tryExec.startsWith(QLatin1Char('/')) ? QFileInfo(tryExec).isExecutable()
                                                                : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found)
            return std::nullopt;
    }
    DesktopApplication app;
    app.id = id;
    app.entryPath = path;
    app.name = localized(g, QStringLiteral("Name"));
    // This undoes just the string-value escapes; expandExec undoes the quoting afterwards. Inside
    // double quotes, \\$HOME in the file becomes \$HOME here and a literal $HOME there. Swapping
    // the two steps would give different arguments.
    app.exec = unescapeValue(g.value(QStringLiteral("Exec")));
    app.workingDirectory = unescapeValue(g.value(QStringLiteral("Path")));
    app.icon = unescapeValue(g.value(QStringLiteral("Icon")));
    app.terminal = isTrue(g, QStringLiteral("Terminal"));
    if (app.exec.isEmpty())
        return std::nullopt;
    // An entry without a name is still usable and takes its file name, less the last suffix.
    if (app.name.isEmpty())
        app.name = QFileInfo(path).completeBaseName();
    return app;
}
} // namespace

std::optional<DesktopApplication> parse(const QString &path, const QString &id)
{
    return fromIni(readIni(path), path, id);
}

std::optional<DesktopApplication> parseData(const QByteArray &data, const QString &path, const QString &id)
{
    return fromIni(parseIni(data), path, id);
}

std::optional<QList<QStringList>> expandExec(const DesktopApplication &app, const QStringList &files)
{
    // Split into arguments: double quotes group, and inside them a
    // backslash makes the next quote, backquote, dollar or backslash literal.
    QStringList args;
    // Runs parallel to args, one flag per argument, because field codes are expanded only in
    // arguments without quotes. A quoted part anywhere marks the whole argument, so --x="%f" stays
    // literal.
    QList<bool> quotedArgs;
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    // Tells an argument that has begun from a gap between arguments. An empty pair of quotes sets
    // it and gives an empty argument, while a run of spaces gives none.
    bool any = false;
    const QString &exec = app.exec;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()
                       && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (any) {
                args.append(current);
                quotedArgs.append(quoted);
            }
            current.clear();
            any = quoted = false;
        } else {
            current += c;
            any = true;
        }
    }
    // An unclosed quote or an empty command line gives nothing at all, unlike the empty inner list
    // that build returns for a command without a program of its own.
    if (inQuotes)
        return std::nullopt;
    if (any) {
        args.append(current);
        quotedArgs.append(quoted);
    }
    if (args.isEmpty())
        return std::nullopt;

    auto asUrl = [](const QString &path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };

    // Which file code decides how many processes start.
    bool perFile = false;
    // A single %f or %u sets perFile for the whole command, even beside %F. Without a file code,
    // build appends the files at the end.
    bool hasFileCode = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (quotedArgs[i])
            continue;
        for (const char *code : {"%f", "%u", "%F", "%U"}) {
            if (args[i].contains(QLatin1String(code))) {
                hasFileCode = true;
                perFile = perFile || code[1] == 'f' || code[1] == 'u';
            }
        }
    }

    // A first word made of field codes would take the program from a file
    // name or the icon: no program of its own.
    bool ownProgram = true;
    // The doubled %% is a literal percent sign and is stepped over; another % in the first word,
    // also a trailing one, rules the program out. A quoted first word needs no test, since its
    // codes are not expanded.
    for (qsizetype k = 0; !quotedArgs[0] && k < args[0].size(); ++k) {
        if (args[0][k] != QLatin1Char('%'))
            continue;
        if (k + 1 < args[0].size() && args[0][k + 1] == QLatin1Char('%'))
            ++k;
        else
            ownProgram = false;
    }

    auto build = [&](const QStringList &theseFiles) {
        QStringList out;
        if (!ownProgram)
            return out;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &arg = args[i];
            if (quotedArgs[i]) {
                // Field codes are not expanded inside quotes, but %% still is.
                QString plain = arg;
                out.append(plain.replace(QStringLiteral("%%"), QStringLiteral("%")));
                continue;
            }
            // Standing alone, %F and %U give one argument per file, and none when there are no
            // files. Inside a longer argument they are joined with spaces below: --files=%F with
            // /a and /b becomes the single argument "--files=/a /b".
            if (arg == QLatin1String("%F") || arg == QLatin1String("%U")) {
                for (const QString &f : theseFiles)
                    out.append(arg == QLatin1String("%F") ? f : asUrl(f));
                continue;
            }
            if (arg == QLatin1String("%i")) {
                // This one code becomes two arguments, or none for an entry without an icon.
                if (!app.icon.isEmpty())
                    out << QStringLiteral("--icon") << app.icon;
                continue;
            }
            QString expanded;
            // Set when %f or %u has no file to stand for. The whole argument then goes, so
            // --open=%f without files leaves no bare --open= behind.
            bool dropped = false;
            for (qsizetype k = 0; k < arg.size(); ++k) {
                // A percent sign at the very end has no code after it and is kept as text.
                if (arg[k] != QLatin1Char('%') || k + 1 == arg.size()) {
                    expanded += arg[k];
                    continue;
                }
                const QChar code = arg[++k];
                switch (code.unicode()) {
                case '%':
                    expanded += QLatin1Char('%');
                    break;
                case 'f':
                    if (theseFiles.isEmpty())
                        dropped = true;
                    else
                        expanded += theseFiles.first();
                    break;
                case 'u':
                    if (theseFiles.isEmpty())
                        dropped = true;
                    else
                        expanded += asUrl(theseFiles.first());
                    break;
                case 'F':
                    expanded += theseFiles.join(QLatin1Char(' '));
                    break;
                case 'U': {
                    QStringList u;
                    for (const QString &f : theseFiles)
                        u.append(asUrl(f));
                    expanded += u.join(QLatin1Char(' '));
                    break;
                }
                case 'c':
                    expanded += app.name;
                    break;
                case 'k':
                    expanded += app.entryPath;
                    break;
                default:
                    break; // deprecated or unknown codes expand to nothing
                }
            }
            // An argument made of codes that expand to nothing is left out, so the program does
            // not get a stray empty argument. A deliberate empty one is written in quotes and was
            // added above.
            if (!dropped && !(expanded.isEmpty() && arg.startsWith(QLatin1Char('%'))))
                out.append(expanded);
        }
        if (!hasFileCode)
            out.append(theseFiles);
        return out;
    };

    QList<QStringList> runs;
    // Three files with %f give three runs of one file each. With no files there is still one run,
    // so the application starts without a document.
    if (perFile && files.size() > 1) {
        for (const QString &f : files)
            runs.append(build({f}));
    } else {
        runs.append(build(files));
    }
    return runs;
}

std::optional<Terminal> defaultTerminal()
{
    const QHash<QString, QString> found = installed();
    // By id, so the choice does not depend on hash order.
    QMap<QString, QString> byId;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        byId.insert(it.key(), it.value());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        // Categories is not part of DesktopApplication, so the raw group is read here; parse then
        // decides whether the entry is usable on this desktop.
        const Group g = readIni(it.value()).value(QStringLiteral("Desktop Entry"));
        if (!splitList(g.value(QStringLiteral("Categories"))).contains(QStringLiteral("TerminalEmulator")))
            continue;
        auto app = parse(it.value(), it.key());
        if (!app)
            continue;
        Terminal terminal{*app, {}};
        // The entry's own word for "run this", where it says one.
        if (g.contains(QStringLiteral("X-TerminalArgExec"))) {
            const QString arg = unescapeValue(g.value(QStringLiteral("X-TerminalArgExec")));
            // An empty value is an answer too: the command follows the terminal's own words
            // directly, and the guess by program name below is skipped.
            if (!arg.isEmpty())
                terminal.execArguments = {arg};
            return terminal;
        }
        // The guess goes by the file name of the program in the expanded command, so /usr/bin/kgx
        // counts as kgx.
        const auto runs = expandExec(*app, {});
        const QString program = runs && !runs->isEmpty() && !runs->first().isEmpty()
            ? QFileInfo(runs->first().first()).fileName()
            : QString();
        // Emulators differ in how they take a command. The first two lists get an option after
        // which the remaining words are the command, the third takes the command with no option,
        // and a program on none of them gets -e.
        static const QStringList dashDash{QStringLiteral("gnome-terminal"), QStringLiteral("kgx"),
                                          QStringLiteral("ptyxis")};
        static const QStringList dashX{QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"),
                                       QStringLiteral("terminator")};
        static const QStringList bare{QStringLiteral("kitty"), QStringLiteral("foot")};
        if (dashDash.contains(program))
            terminal.execArguments = {QStringLiteral("--")};
        else if (dashX.contains(program))
            terminal.execArguments = {QStringLiteral("-x")};
        else if (!bare.contains(program))
            terminal.execArguments = {QStringLiteral("-e")};
        return terminal;
    }
    return std::nullopt;
}

} // namespace DesktopEntries

QList<DesktopApplication> XdgApplications::applicationsFor(const QString &filePath) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    // The order sets the ranking in lookUp: the file's own type first, then its ancestors, so a C
    // source tries text/x-csrc before text/plain.
    QStringList types{type.name()};
    types.append(type.allAncestors());
    return lookUp(types);
}

QList<DesktopApplication> XdgApplications::applicationsForMimeType(const QString &mimeType) const
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    // The given name stays even when the MIME database does not know it, because entries may still
    // claim it, as they do with x-scheme-handler/https. Such a name has no ancestors to add.
    QStringList types{mimeType};
    if (type.isValid())
        types.append(type.allAncestors());
    return lookUp(types);
}

QList<DesktopApplication> XdgApplications::lookUp(const QStringList &mimeTypes) const
{
    const QHash<QString, QString> installed = DesktopEntries::installed();
    // Holds failures as well as successes, so an id named in several lists is parsed once per
    // lookup. The reference that entry returns is good until the next insertion, so use it before
    // asking for another id.
    QHash<QString, std::optional<DesktopApplication>> parsed;
    auto entry = [&](const QString &id) -> const std::optional<DesktopApplication> & {
        auto it = parsed.find(id);
        if (it == parsed.end()) {
            const QString path = installed.value(id);
            it = parsed.insert(id, path.isEmpty() ? std::nullopt : DesktopEntries::parse(path, id));
        }
        return *it;
    };

    QList<IniFile> lists;
    for (const QString &file : mimeappsFiles()) {
        if (QFileInfo::exists(file))
            lists.append(readIni(file));
    }

    QList<DesktopApplication> result;
    QSet<QString> seen;
    // Each application appears once, at the place where it was first added. An id that is not
    // installed or not launchable is passed over silently.
    auto add = [&](const QString &id) {
        if (seen.contains(id))
            return;
        if (const auto &app = entry(id)) {
            seen.insert(id);
            result.append(*app);
        }
    };

    // Default: the first installed one, for the most specific type that has one.
    bool haveDefault = false;
    // Types form the outer loop, so a default for the exact type in a low-ranking list beats one
    // for an ancestor in the top list. An id that cannot be launched lets the search go on to the
    // next id, list or type.
    for (const QString &mime : mimeTypes) {
        for (const IniFile &list : std::as_const(lists)) {
            for (const QString &id : splitList(list.value(QStringLiteral("Default Applications")).value(mime))) {
                if (entry(id)) {
                    add(id);
                    haveDefault = true;
                    break;
                }
            }
            if (haveDefault)
                break;
        }
        if (haveDefault)
            break;
    }

    // Then the associations, type by type: added ones, then every entry that
    // lists the type, minus the removed ones.
    QList<QPair<QString, QString>> claims; // (mime, id) from the entries themselves
    // The MimeType keys are read raw from each installed file; whether the entry can be launched
    // is decided later, when add parses it.
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it) {
        const IniFile ini = readIni(it.value());
        const QStringList types =
            splitList(ini.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")));
        for (const QString &t : types)
            claims.append({t, it.key()});
    }
    // Hash order varies between runs; sorting by type and then id keeps the result stable.
    std::sort(claims.begin(), claims.end());
    for (const QString &mime : mimeTypes) {
        // Removals build up from the highest list down. Each list's additions are handled before
        // its own removals, so a removal blocks additions in lower lists and claims by entries,
        // but not an addition beside it. The set is new for each type: an application removed for
        // text/x-csrc can still come in through text/plain. The default chosen above is not
        // affected.
        QSet<QString> removed;
        for (const IniFile &list : std::as_const(lists)) {
            for (const QString &id : splitList(list.value(QStringLiteral("Added Associations")).value(mime))) {
                if (!removed.contains(id))
                    add(id);
            }
            for (const QString &id : splitList(list.value(QStringLiteral("Removed Associations")).value(mime)))
                removed.insert(id);
        }
        for (const auto &[type, id] : std::as_const(claims)) {
            if (type == mime && !removed.contains(id))
                add(id);
        }
    }
    return result;
}

// Returns an empty string on success, otherwise a message for the user.
QString XdgApplications::launch(const DesktopApplication &app, const QStringList &filePaths)
{
    auto runs = DesktopEntries::expandExec(app, filePaths);
    if (!runs)
        return app.name + QStringLiteral(": its command line cannot be read");
    // All runs are checked before the first one starts. It also makes args.first() below valid.
    for (const QStringList &args : std::as_const(*runs)) {
        if (args.isEmpty())
            return app.name + QStringLiteral(": its command line names no program");
    }
    if (app.terminal) {
        // A program that needs a terminal runs inside the default one.
        const auto terminal = DesktopEntries::defaultTerminal();
        // The terminal's own command is expanded without files and must give exactly one usable
        // run to put in front.
        const auto terminalRuns = terminal ? DesktopEntries::expandExec(terminal->app, {}) : std::nullopt;
        if (!terminalRuns || terminalRuns->size() != 1 || terminalRuns->first().isEmpty())
            return app.name + QStringLiteral(": needs a terminal, and none is installed");
        // For htop in kgx this gives kgx, --, htop. With several files each run gets a terminal of
        // its own.
        for (QStringList &args : *runs)
            args = terminalRuns->first() + terminal->execArguments + args;
    }
    // The runs start one after another, and the first failure ends the loop; processes already
    // started keep running.
    for (const QStringList &args : std::as_const(*runs)) {
        QString program = args.first();
        // A bare name is searched for in PATH, while one with a slash is used as given.
        if (!program.contains(QLatin1Char('/')))
            program = QStandardPaths::findExecutable(program);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return app.name + QStringLiteral(": program not found");
        qCInfo(lcPlatform).noquote() << "starting" << app.id << "on" << filePaths.size() << "file(s)";
        const QString dir = app.workingDirectory.isEmpty() ? QDir::homePath() : app.workingDirectory;
        // The first word is the program itself, so only the rest is passed as arguments.
        if (!QProcess::startDetached(program, args.mid(1), dir))
            return app.name + QStringLiteral(": could not be started");
    }
    return {};
}
