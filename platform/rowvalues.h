// One stored record as values by position, with its identity: what stores hand to windows.
#pragma once

#include "platform/database.h"

#include <QVariant>
#include <vector>

namespace kostmo {

class RowValues {
public:
    RowValues() = default;
    RowValues(qint64 id, std::vector<QVariant> values) : m_id(id), m_values(std::move(values)) {}
    // Every field of the cursor's current record.
    static RowValues current(const Cursor& cursor);

    // Identity of the record in its table (the cursor's bookmark).
    qint64 id() const { return m_id; }
    int size() const { return int(m_values.size()); }
    // Null for an empty field (and for a position past the end).
    QVariant value(int pos) const;
    // As a cursor reads them: an empty field throws NullValue (94).
    QString text(int pos) const;
    double number(int pos) const;

private:
    qint64 m_id = 0;
    std::vector<QVariant> m_values;
};

// Field values by position, for writing a record.
using FieldValues = std::vector<std::pair<int, QVariant>>;

} // namespace kostmo
