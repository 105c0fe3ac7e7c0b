/*
 * Keeps the state of the new-profile form and of the row being renamed, and passes finished edits
 * to the manager. Setters emit only on a real change, which keeps bindings from looping. The
 * manager is held by a guarded pointer that turns null when it is destroyed, so edits check it
 * first.
 */
#include "ProfilesPaneState.h"

#include "NotchProfile.h"

ProfilesPaneState::ProfilesPaneState(QObject *parent)
    : QObject(parent)
{
}

void ProfilesPaneState::setManager(NotchManager *manager)
{
    if (m_manager == manager)
        return;
    m_manager = manager;
    Q_EMIT managerChanged();
}

void ProfilesPaneState::setNewName(const QString &name)
{
    if (m_newName == name)
        return;
    m_newName = name;
    Q_EMIT newNameChanged();
}

void ProfilesPaneState::setShowNew(bool show)
{
    if (m_showNew == show)
        return;
    m_showNew = show;
    Q_EMIT showNewChanged();
}

void ProfilesPaneState::setEditingName(const QString &name)
{
    if (m_editingName == name)
        return;
    m_editingName = name;
    Q_EMIT editingChanged();
}

// With three built-in profiles, rows 0 to 2 are protected and row 3 is not. A negative index also
// counts as protected.
bool ProfilesPaneState::isProtected(int index)
{
    return index < NotchProfile::builtIns().size();
}

void ProfilesPaneState::apply(int index)
{
    if (m_manager)
        m_manager->applyProfile(index);
}

void ProfilesPaneState::startEditing(int index)
{
    if (!m_manager || index < 0 || index >= m_manager->profiles().size())
        return;
    // Index and name are both set before their shared signal, so listeners never see the new row
    // with the old name.
    m_editingIndex = index;
    m_editingName = m_manager->profiles().at(index).name;
    Q_EMIT editingChanged();
}

void ProfilesPaneState::commitEditing()
{
    if (m_editingIndex < 0)
        return;
    if (m_manager && !m_editingName.isEmpty())
        m_manager->renameProfile(m_editingIndex, m_editingName);
    endEditing();
}

void ProfilesPaneState::remove(int index)
{
    if (!m_manager)
        return;
    // The rename goes by position: once rows shift it could land on
    // another profile, so a deletion ends it.
    endEditing();
    m_manager->deleteProfile(index);
}

void ProfilesPaneState::save()
{
    if (!m_manager || m_newName.isEmpty())
        return;
    m_manager->saveCurrentAsProfile(m_newName);
    setNewName(QString());
    setShowNew(false);
}

void ProfilesPaneState::cancel()
{
    setShowNew(false);
    setNewName(QString());
}

void ProfilesPaneState::endEditing()
{
    // Stays silent when no row is being renamed, as in most calls from remove().
    if (m_editingIndex < 0)
        return;
    m_editingIndex = -1;
    m_editingName.clear();
    Q_EMIT editingChanged();
}
