// Table layouts: fields in stored order with their types, and indexes.
#pragma once

#include <QString>
#include <vector>

namespace kostmo {

enum class FieldType {
    Text,   // text with a maximum length (1..255 characters)
    Int16,  // 16-bit integer
    Double, // double
    Memo,   // long text
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 50; // maximum length of a text field; ignored for the other types
};

struct IndexDef {
    QString name;
    QString field;
    bool unique = false;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    int fieldCount() const { return static_cast<int>(fields.size()); }
    // Position of a field by name (case ignored), -1 when there is none.
    int position(const QString& fieldName) const;
};

inline FieldDef textField(const QString& name, int size = 50)
{
    return {name, FieldType::Text, size};
}
inline FieldDef doubleField(const QString& name)
{
    return {name, FieldType::Double, 0};
}
inline FieldDef int16Field(const QString& name)
{
    return {name, FieldType::Int16, 0};
}
inline FieldDef memoField(const QString& name)
{
    return {name, FieldType::Memo, 0};
}

} // namespace kostmo
