// The rows a report prints: a table definition, its rows by field position, and per-row extras.
#pragma once

#include "platform/tabledef.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace kostmo {

// Values a row carries beside its fields, for layouts that print lists (ingredients, paragraphs).
class ReportValues {
public:
    struct Entry {
        enum class Kind { Text, Flag, Field, List };
        Kind kind = Kind::Text;
        QString key;
        QVariant value; // text, flag or field value
        FieldType type = FieldType::Text;
        std::vector<ReportValues> items; // Kind::List
    };

    void setText(const QString& key, const QString& text);
    void setFlag(const QString& key, bool on);
    // Shown as a table field is: key, key_raw, key_set (and key_html for a memo).
    void setField(const QString& key, const QVariant& value, FieldType type);
    void setList(const QString& key, std::vector<ReportValues> items);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
};

struct ReportTable {
    TableDef definition;
    std::vector<std::vector<QVariant>> rows; // every field by position, null for an empty field
    std::vector<ReportValues> extras;        // none, or one per row
};

} // namespace kostmo
