/*
 * Gives the preference panes one object through which they reach the application. Services come
 * from the notch manager, desktop functions from the callbacks in Platform, and icons from
 * Symbols. Without a manager or a callback, the methods that depend on it return null or an empty
 * value, or do nothing.
 */
#include "PreferencesContext.h"

#include "DropActionsService.h"
#include "LoginItem.h"
#include "NotchManager.h"
#include "PrefsSection.h"
#include "Symbols.h"
#include "UpdaterService.h"

PreferencesContext::PreferencesContext(NotchManager *manager, Platform platform, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_platform(std::move(platform))
{
}

PreferencesContext::~PreferencesContext() = default;

DropActionsService *PreferencesContext::dropActions() const
{
    return m_manager ? m_manager->dropService() : nullptr;
}

UpdaterService *PreferencesContext::updaterService() const
{
    return m_manager ? m_manager->updaterService() : nullptr;
}

QStringList PreferencesContext::sectionTitles() const
{
    QStringList titles;
    for (PrefsSection s : PrefsSections::allCases())
        titles << PrefsSections::rawValue(s);
    return titles;
}

QString PreferencesContext::symbolFont() const
{
    return Symbols::fontFamily();
}

QString PreferencesContext::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}

QString PreferencesContext::sectionIcon(const QString &title) const
{
    // Takes the strings that sectionTitles() hands out; an unknown title gives an empty string.
    const auto section = PrefsSections::fromRawValue(title);
    return section ? Symbols::glyph(PrefsSections::icon(*section)) : QString();
}

QString PreferencesContext::chooseFolder() const
{
    // Without a callback the result is empty, which DropActionsPaneState treats like a cancelled
    // dialog.
    return m_platform.chooseFolder ? m_platform.chooseFolder() : QString();
}

std::optional<QStringList> PreferencesContext::settingsCommand(SettingsLauncher::Page page) const
{
    // An absent command is what leaves a permissions row without its "Open Settings" button.
    return m_platform.settingsCommand ? m_platform.settingsCommand(page) : std::nullopt;
}

void PreferencesContext::openSettings(const QStringList &command) const
{
    if (m_platform.openSettings)
        m_platform.openSettings(command);
}
