// The failure model: values pass through, a DbError becomes a failure with its kind and cause.
#include "platform/result.h"

#include <gtest/gtest.h>

using namespace kostmo;

TEST(Result, GuardedKeepsTheValueOrTurnsTheDbErrorIntoAFailure)
{
    // guarded() calls the function at once and wraps what it returns.
    const Result<int> value = guarded([] { return 42; });
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 42);

    // The return type is spelled out because a lambda that just throws would be taken as returning
    // void, giving a Status.
    const Result<int> failed = guarded(
        []() -> int { throw DbError(DbErrorKind::Damaged, QStringLiteral("Die Datei x.mdb ist beschädigt.")); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure(), (Failure{DbErrorKind::Damaged, QStringLiteral("Die Datei x.mdb ist beschädigt.")}));
    EXPECT_EQ(failed.valueOr(7), 7);

    int calls = 0;
    // Without a return value the outcome is a Status; the counter proves a single call.
    const Status done = guarded([&] { ++calls; });
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(calls, 1);
    const Status notDone = guarded([] { throw DbError(DbErrorKind::ReadOnly, QStringLiteral("schreibgeschützt")); });
    ASSERT_FALSE(notDone.ok());
    EXPECT_EQ(notDone.failure().kind, DbErrorKind::ReadOnly);
}
