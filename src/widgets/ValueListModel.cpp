/*
 * Exposes a list of gadget values to QML by reflection: the row type's property i becomes role
 * Qt::UserRole + i, while the typed subclass supplies size() and an untyped pointer to each row.
 * ValueListRow follows one row number of such a model and reads that row again whenever the model
 * reports a change, for views that are not delegates.
 */
#include "ValueListModel.h"

#include <QMetaProperty>

ValueListModelBase::ValueListModelBase(const QMetaObject &rowType, QObject *parent)
    : QAbstractListModel(parent)
    , m_rowType(rowType)
{
}

int ValueListModelBase::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(size());
}

QVariant ValueListModelBase::data(const QModelIndex &index, int role) const
{
    // Reverses the numbering of roleNames(): Qt::UserRole + 1 is property 1, while built-in roles
    // such as Qt::DisplayRole come out negative and give an empty value.
    const int property = role - Qt::UserRole;
    if (!index.isValid() || index.model() != this || index.row() >= size() || property < 0
        || property >= m_rowType.propertyCount())
        return {};
    // The pointer carries no type, so rowAt() must return an instance of exactly the gadget that
    // m_rowType describes.
    return m_rowType.property(property).readOnGadget(rowAt(index.row()));
}

QHash<int, QByteArray> ValueListModelBase::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_rowType.propertyCount(); ++i)
        names.insert(Qt::UserRole + i, m_rowType.property(i).name());
    return names;
}

QVariantMap ValueListModelBase::get(int row) const
{
    if (row < 0 || row >= size())
        return {};
    return toMap(m_rowType, rowAt(row));
}

QVariantMap ValueListModelBase::toMap(const QMetaObject &type, const void *gadget)
{
    QVariantMap map;
    for (int i = 0; i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        map.insert(QString::fromLatin1(property.name()), property.readOnGadget(gadget));
    }
    return map;
}

ValueListRow::ValueListRow(QObject *parent)
    : QObject(parent)
{
}

void ValueListRow::setModel(ValueListModelBase *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::dataChanged, this, &ValueListRow::refresh);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &ValueListRow::refresh);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ValueListRow::refresh);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, &ValueListRow::refresh);
        connect(m_model, &QAbstractItemModel::modelReset, this, &ValueListRow::refresh);
        // Queued so that refresh() runs once the model is gone: m_model is null by then and the
        // values become empty.
        connect(m_model, &QObject::destroyed, this, &ValueListRow::refresh, Qt::QueuedConnection);
    }
    Q_EMIT modelChanged();
    refresh();
}

void ValueListRow::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    Q_EMIT rowChanged();
    refresh();
}

void ValueListRow::refresh()
{
    const bool valid = m_model && m_row >= 0 && m_row < m_model->count();
    const QVariantMap values = valid ? m_model->get(m_row) : QVariantMap();
    // Inserts, moves and resets elsewhere in the model also end up here; comparing keeps
    // valuesChanged for the times this row's content really differs.
    if (valid == m_valid && values == m_values)
        return;
    m_valid = valid;
    m_values = values;
    Q_EMIT valuesChanged();
}
