// The directions boxes of the entry form and the record editor are left with Tab.
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mmhinzudat.h"
#include "mealmaster/ui/mmneu.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/widgets.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

using namespace kostmo;
using namespace kostmo::test;

// Runs the entry form and the record editor through the same steps: show the form, type a word
// into its directions box, press Tab. The box must still hold just that word, and the key target
// must have moved to another widget.
TEST(MmDirections, TabMovesOnAndTypesNoTabCharacter)
{
    TestEnv env;
    env.dialogs.setAutoConfirmOk(false);
    auto ctx = env.startContext();
    MmStore store;
    ASSERT_TRUE(MmStore::create(env.path(QStringLiteral("rezepte.mdb"))).ok());
    ASSERT_TRUE(store.open(env.path(QStringLiteral("rezepte.mdb"))).ok());
    std::unique_ptr<QWidget> forms[] = {std::make_unique<Mmneu>(*ctx, store),
                                        std::make_unique<Mmhinzudat>(*ctx, store)};
    // Paired with forms by index, so Text2 belongs to Mmneu and Text1 to Mmhinzudat; both arrays
    // must keep the same order.
    const char* boxes[] = {"Text2", "Text1"};
    for (int i = 0; i < 2; ++i) {
        QWidget* form = forms[i].get();
        SCOPED_TRACE(form->metaObject()->className());
        form->show();
        auto* box = child<QPlainTextEdit>(form, boxes[i]);
        ASSERT_TRUE(box);
        typeInto(box, QStringLiteral("Kochen"));
        pressKey(form, Qt::Key_Tab);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Kochen"));
        EXPECT_NE(keyTarget(form), box);
    }
    EXPECT_EQ(env.dialogs.pendingAnswers(), 0);
}
