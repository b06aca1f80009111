// The one failure model: an operation returns its value or a Failure with the kind and the
// German cause. Stores catch their own DbError at their public functions (`guarded`); nothing
// throws past a store's file.
#pragma once

#include "platform/dberror.h"

#include <QString>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kostmo {

struct Failure {
    DbErrorKind kind = DbErrorKind::Other;
    QString cause; // German, as the user is told

    static Failure from(const DbError& e) { return {e.kind(), e.message()}; }
    bool operator==(const Failure&) const = default;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }
    const T& operator*() const& { return value(); }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

using Status = Result<void>;

// Runs `work` and turns a DbError it throws into the failure: the one place where a store
// catches, at the edge of its public functions.
template <class F>
auto guarded(F&& work) -> Result<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return {};
        } else {
            return Result<T>(work());
        }
    } catch (const DbError& e) {
        return Failure::from(e);
    }
}

// The other way round, inside a file that still throws: the value, or the failure as a DbError
// again (e.g. to roll back the transaction it runs in).
template <class T>
T orThrow(Result<T> result)
{
    if (!result.ok())
        throw DbError(result.failure().kind, result.failure().cause);
    if constexpr (!std::is_void_v<T>)
        return std::move(result).value();
}

} // namespace kostmo
