#pragma once

#include "NotchManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The Profiles pane's view-local fields (the new-profile form and the
// row being renamed) and its edits, all through the manager.
class ProfilesPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)
    Q_PROPERTY(bool showNew READ showNew WRITE setShowNew NOTIFY showNewChanged)
    // -1 while no row is being renamed.
    Q_PROPERTY(int editingIndex READ editingIndex NOTIFY editingChanged)
    Q_PROPERTY(QString editingName READ editingName WRITE setEditingName NOTIFY editingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY newNameChanged)

public:
    explicit ProfilesPaneState(QObject *parent = nullptr);

    NotchManager *manager() const { return m_manager; }
    void setManager(NotchManager *manager);
    QString newName() const { return m_newName; }
    void setNewName(const QString &name);
    bool showNew() const { return m_showNew; }
    void setShowNew(bool show);
    int editingIndex() const { return m_editingIndex; }
    QString editingName() const { return m_editingName; }
    void setEditingName(const QString &name);
    bool canSave() const { return !m_newName.isEmpty(); }

    // The first rows, as many as there are built-in profiles, by position.
    Q_INVOKABLE static bool isProtected(int index);
    Q_INVOKABLE void apply(int index);
    // Starts renaming a row; what was typed for another row is dropped.
    Q_INVOKABLE void startEditing(int index);
    // Renames with the text as typed unless it is empty, then ends editing.
    Q_INVOKABLE void commitEditing();
    Q_INVOKABLE void remove(int index);
    // Saves the current widgets under the name as typed and closes the form.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void managerChanged();
    void newNameChanged();
    void showNewChanged();
    void editingChanged();

private:
    void endEditing();

    QPointer<NotchManager> m_manager;
    QString m_newName;
    bool m_showNew = false;
    int m_editingIndex = -1;
    QString m_editingName;
};
