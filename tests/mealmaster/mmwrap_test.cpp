// Wrapping of directions at 77 columns.
#include "mealmaster/mmwrap.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kostmo;

namespace {

// Feeds texts to wrapDirections and compares the results with a worked table, then checks
// properties that must hold for long inputs. The table fixes where a CR LF goes: in place of the
// last space within the first 77 characters, or between two characters if there is no such space.
// A wrap at a space uses up that space, while a hard break only adds a CR LF. That is why the
// second test, whose inputs have no spaces, can take the breaks out and expect the input back.
QString rep(QChar c, int n)
{
    return QString(n, c);
}

// A text without its inserted CR LFs, to check that nothing of the input got lost.
QString withoutBreaks(QString s)
{
    return s.remove(QStringLiteral("\r\n"));
}

struct WrapCase {
    const char* name;
    QString in;
    QString out;
};

} // namespace

TEST(Wrap, Table)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString w76 = rep(QLatin1Char('a'), 76);
    const QString words100 = QStringLiteral("Die Zwiebeln fein hacken und in Butter glasig duensten, dann das "
                                            "Mehl darueberstaeuben und gut verruehren.");
    // lastIndexOf with 76 searches backwards from the 77th character, so words100 breaks at the
    // space after "Mehl", index 69: 69 characters, CR LF, then the remaining 36. In the column 78
    // case, 40 + 1 + 36 characters fill the line and the space at index 40 is taken. In the line
    // feed case the CR is the 77th character and its LF the 78th, and the pair must stay together.
    const WrapCase cases[] = {
        {"empty", QString(), QString()},
        {"exactly 77 without breaks", rep(QLatin1Char('x'), 77), rep(QLatin1Char('x'), 77)},
        {"77 with a space at the end", rep(QLatin1Char('x'), 76) + QLatin1Char(' '),
         rep(QLatin1Char('x'), 76) + QLatin1Char(' ')},
        // 78 characters: the last space before column 78 becomes CR LF.
        {"78 with a space", QStringLiteral("aaa ") + rep(QLatin1Char('b'), 74),
         QStringLiteral("aaa") + crlf + rep(QLatin1Char('b'), 74)},
        {"100 with spaces, broken at the last space before column 78", words100,
         words100.left(words100.lastIndexOf(QLatin1Char(' '), 76)) + crlf +
             words100.mid(words100.lastIndexOf(QLatin1Char(' '), 76) + 1)},
        {"a space at column 78 is not used",
         rep(QLatin1Char('a'), 40) + QLatin1Char(' ') + rep(QLatin1Char('b'), 36) + QLatin1Char(' ') +
             QStringLiteral("cc"),
         rep(QLatin1Char('a'), 40) + crlf + rep(QLatin1Char('b'), 36) + QStringLiteral(" cc")},
        // A run longer than the line breaks after 77 characters.
        {"78 without breaks", rep(QLatin1Char('x'), 78), rep(QLatin1Char('x'), 77) + crlf + QStringLiteral("x")},
        {"100 without breaks", rep(QLatin1Char('x'), 100),
         rep(QLatin1Char('x'), 77) + crlf + rep(QLatin1Char('x'), 23)},
        {"200 without breaks", rep(QLatin1Char('y'), 200),
         rep(QLatin1Char('y'), 77) + crlf + rep(QLatin1Char('y'), 77) + crlf + rep(QLatin1Char('y'), 46)},
        // Existing CR LF kept: short lines stay as they are.
        {"short lines with CR LF", QStringLiteral("Erste Zeile") + crlf + w76 + crlf + QStringLiteral("Dritte Zeile"),
         QStringLiteral("Erste Zeile") + crlf + w76 + crlf + QStringLiteral("Dritte Zeile")},
        {"line feed as 78th character", w76 + crlf + rep(QLatin1Char('z'), 10), w76 + crlf + rep(QLatin1Char('z'), 10)},
        {"a line break inside the window wins over a space", QStringLiteral("ab cd") + crlf + rep(QLatin1Char('e'), 90),
         QStringLiteral("ab cd") + crlf + rep(QLatin1Char('e'), 77) + crlf + rep(QLatin1Char('e'), 13)},
        {"a long line between short ones", QStringLiteral("kurz") + crlf + words100 + crlf + QStringLiteral("Ende"),
         QStringLiteral("kurz") + crlf + words100.left(words100.lastIndexOf(QLatin1Char(' '), 76)) + crlf +
             words100.mid(words100.lastIndexOf(QLatin1Char(' '), 76) + 1) + crlf + QStringLiteral("Ende")},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapDirections(c.in), c.out) << c.name;
}

TEST(Wrap, LongRunsKeepEveryCharacterAndNoLineIsLongerThan77)
{
    QString run;
    for (int i = 0; i < 10000; ++i)
        run += QChar(u'a' + i % 26);
    // An emoji whose two halves straddle column 77, umlauts after it.
    const QString emoji = QString(76, QLatin1Char('u')) + QStringLiteral("\U0001F600") + QStringLiteral("äöüß") +
                          QString(100, QLatin1Char('v'));
    for (const QString& in : {run, emoji}) {
        const QString out = wrapDirections(in);
        EXPECT_EQ(withoutBreaks(out), in);
        for (const QString& line : out.split(QStringLiteral("\r\n"))) {
            EXPECT_LE(line.size(), 77);
            // 0xD83D is the first of the emoji's two UTF-16 units; a line ending in it would mean
            // that the pair was torn apart.
            EXPECT_FALSE(line.endsWith(QChar(0xD83D)));
        }
    }
    // 10000 = 129 * 77 + 67, so 129 full lines are each followed by a break and the last 67
    // characters have none.
    EXPECT_EQ(wrapDirections(run).count(QStringLiteral("\r\n")), 10000 / 77);
    // The emoji takes units 77 and 78, so the first line must stop at 76 and the whole pair moves
    // down.
    EXPECT_EQ(wrapDirections(emoji).split(QStringLiteral("\r\n")).first(), QString(76, QLatin1Char('u')));
}
