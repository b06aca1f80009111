// Where "today" comes from: the system clock, or a fixed date in tests.
#pragma once

#include <QDate>

namespace kostmo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDate date) : m_date(date) {}
    QDate today() const override { return m_date; }
    void set(QDate date) { m_date = date; }

private:
    QDate m_date;
};

// "dd-mm-yy"
inline QString formatToday(const QDate& date)
{
    return date.toString(QStringLiteral("dd-MM-yy"));
}

} // namespace kostmo
