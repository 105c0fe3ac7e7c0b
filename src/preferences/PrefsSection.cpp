/*
 * Maps each section to its title and sidebar symbol, and a title back to its section. The reverse
 * lookup has no table of its own: it walks allCases() and compares titles, so a section left out
 * of that list could not be found by name. A new section therefore needs an entry in the list and
 * in both switches.
 */
#include "PrefsSection.h"

namespace PrefsSections {

const QList<PrefsSection> &allCases()
{
    static const QList<PrefsSection> all{PrefsSection::General,     PrefsSection::Widgets,     PrefsSection::Profiles,
                                         PrefsSection::DropActions, PrefsSection::Permissions, PrefsSection::About};
    return all;
}

QString rawValue(PrefsSection section)
{
    switch (section) {
    case PrefsSection::General:
        return QStringLiteral("General");
    case PrefsSection::Widgets:
        return QStringLiteral("Widgets");
    case PrefsSection::Profiles:
        return QStringLiteral("Profiles");
    case PrefsSection::DropActions:
        return QStringLiteral("Drop Actions");
    case PrefsSection::Permissions:
        return QStringLiteral("Permissions");
    case PrefsSection::About:
        return QStringLiteral("About");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

std::optional<PrefsSection> fromRawValue(const QString &raw)
{
    // "Drop Actions" matches on the fourth comparison; "drop actions" matches none.
    for (PrefsSection s : allCases()) {
        if (rawValue(s) == raw)
            return s;
    }
    return std::nullopt;
}

QString icon(PrefsSection section)
{
    switch (section) {
    case PrefsSection::General:
        return QStringLiteral("gearshape");
    case PrefsSection::Widgets:
        return QStringLiteral("rectangle.3.group");
    case PrefsSection::Profiles:
        return QStringLiteral("person.2.fill");
    case PrefsSection::DropActions:
        return QStringLiteral("tray.and.arrow.down.fill");
    case PrefsSection::Permissions:
        return QStringLiteral("lock.shield");
    case PrefsSection::About:
        return QStringLiteral("info.circle");
    }
    return QString();
}

} // namespace PrefsSections
