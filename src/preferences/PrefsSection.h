#pragma once

#include <QList>
#include <QString>

#include <optional>

// The six sections of the Preferences window, in sidebar order. The raw
// string is also the title.
enum class PrefsSection { General, Widgets, Profiles, DropActions, Permissions, About };

namespace PrefsSections {
const QList<PrefsSection> &allCases();
QString rawValue(PrefsSection section);
// Exact, case-sensitive; any other text gives nothing.
std::optional<PrefsSection> fromRawValue(const QString &raw);
// Symbol name for the sidebar row.
QString icon(PrefsSection section);
} // namespace PrefsSections
