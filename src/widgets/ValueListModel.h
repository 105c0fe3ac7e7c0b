#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

// A list of plain values for QML views, one row per value. The row type is
// a Q_GADGET: each of its properties is a role of that name, so delegates
// declare `required property string title` and read nothing else.
class ValueListModelBase : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ValueListModel)
    QML_UNCREATABLE("Made by the view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    int count() const { return int(size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // One row's roles by name; empty out of range.
    Q_INVOKABLE QVariantMap get(int row) const;

    // A gadget's properties by name.
    static QVariantMap toMap(const QMetaObject &type, const void *gadget);

Q_SIGNALS:
    void countChanged();

protected:
    ValueListModelBase(const QMetaObject &rowType, QObject *parent);
    virtual qsizetype size() const = 0;
    virtual const void *rowAt(qsizetype row) const = 0;

private:
    const QMetaObject &m_rowType;
};

// One row of a ValueListModel for a view that shows a row by its number
// (not a delegate): its roles by name, kept current as the model changes.
class ValueListRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ValueListModelBase *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    // Empty while the row is out of the model's range.
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY valuesChanged)
public:
    explicit ValueListRow(QObject *parent = nullptr);

    ValueListModelBase *model() const { return m_model; }
    void setModel(ValueListModelBase *model);
    int row() const { return m_row; }
    void setRow(int row);
    QVariantMap values() const { return m_values; }
    bool valid() const { return m_valid; }

Q_SIGNALS:
    void modelChanged();
    void rowChanged();
    void valuesChanged();

private:
    void refresh();

    QPointer<ValueListModelBase> m_model;
    int m_row = 0;
    QVariantMap m_values;
    bool m_valid = false;
};

template<typename T>
class ValueListModel final : public ValueListModelBase
{
public:
    explicit ValueListModel(QObject *parent = nullptr)
        : ValueListModelBase(T::staticMetaObject, parent)
    {
    }

    const QList<T> &values() const { return m_values; }
    const T &at(qsizetype row) const { return m_values.at(row); }

    void insert(qsizetype row, const T &value)
    {
        beginInsertRows(QModelIndex(), int(row), int(row));
        m_values.insert(row, value);
        endInsertRows();
        Q_EMIT countChanged();
    }
    void append(const T &value) { insert(m_values.size(), value); }
    void remove(qsizetype row, qsizetype n = 1)
    {
        if (n <= 0)
            return;
        beginRemoveRows(QModelIndex(), int(row), int(row + n - 1));
        m_values.remove(row, n);
        endRemoveRows();
        Q_EMIT countChanged();
    }
    void move(qsizetype from, qsizetype to)
    {
        if (from == to)
            return;
        // Qt counts the destination before the move: one further down.
        beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
        m_values.move(from, to);
        endMoveRows();
    }
    // Announces the row only when the value differs.
    void replace(qsizetype row, const T &value)
    {
        if (m_values.at(row) == value)
            return;
        m_values[row] = value;
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
    }
    void reset(const QList<T> &values)
    {
        const bool countChanges = values.size() != m_values.size();
        beginResetModel();
        m_values = values;
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
    }
    // Makes the rows equal `values` keeping the delegates of rows that stay:
    // rows are changed in place, then added or removed at the end.
    void assign(const QList<T> &values)
    {
        const qsizetype common = std::min(values.size(), m_values.size());
        for (qsizetype i = 0; i < common; ++i)
            replace(i, values.at(i));
        if (values.size() > m_values.size()) {
            beginInsertRows(QModelIndex(), int(m_values.size()), int(values.size() - 1));
            m_values.append(values.mid(m_values.size()));
            endInsertRows();
            Q_EMIT countChanged();
        } else if (values.size() < m_values.size()) {
            remove(values.size(), m_values.size() - values.size());
        }
    }

protected:
    qsizetype size() const override { return m_values.size(); }
    const void *rowAt(qsizetype row) const override { return &m_values.at(row); }

private:
    QList<T> m_values;
};
