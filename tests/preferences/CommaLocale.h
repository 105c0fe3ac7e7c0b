#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

// A German locale built into a temp folder, for making it the C library's
// numeric locale as Qt does for a user whose LANG is de_DE: printf then
// writes "1,5". LOCPATH points at the folder while this lives.
class CommaLocale
{
public:
    CommaLocale()
    {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !m_dir.isValid())
            return;
        // Latin-1 builds in a fraction of the time UTF-8 takes; only the
        // numeric part matters here.
        m_built = QProcess::execute(localedef,
                                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                     QStringLiteral("ISO-8859-1"), m_dir.filePath(QStringLiteral("de_DE"))})
            == 0;
        m_hadLocpath = qEnvironmentVariableIsSet("LOCPATH");
        m_oldLocpath = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
    }
    ~CommaLocale()
    {
        if (m_hadLocpath)
            qputenv("LOCPATH", m_oldLocpath);
        else
            qunsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;

    // The comma locale in force for LC_NUMERIC while it lives.
    class Use
    {
    public:
        explicit Use(const CommaLocale &locale)
        {
            m_old = std::setlocale(LC_NUMERIC, nullptr);
            m_set = locale.m_built && std::setlocale(LC_NUMERIC, "de_DE");
        }
        ~Use() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        // In force, and printf really writes a decimal comma.
        bool isActive() const
        {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 1.5);
            return m_set && std::string(buf) == "1,5";
        }

    private:
        std::string m_old;
        bool m_set = false;
    };

private:
    QTemporaryDir m_dir;
    bool m_built = false;
    bool m_hadLocpath = false;
    QByteArray m_oldLocpath;
};
