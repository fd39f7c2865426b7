/*
 * Checks the placeholder sources, which take their own action number, refuse another one, and
 * answer a request for a pedigree with a message and -1. A table tries one accepted and one
 * refused number on each class name. After that, names with no placeholder must give an empty list
 * of input types. One source is then asked for a pedigree through the scripted presenter.
 */
#include "TScriptedPresenter.h"
#include "model/uPedigree.h"
#include "window/uWaitingSources.h"

#include <gtest/gtest.h>

TEST(WaitingSources, AcceptTheirOwnCodesAndLoadNothing)
{
    struct Case
    {
        const char *className;
        int accepted;
        int refused;
    };
    const Case cases[] = {
        {"TQuestionnaireSource", 214, 215},
        {"TVAZERASource", 335, 301},
        {"TExternalDllSource", 521, 527},
    };
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.className);
        TWaitingSource source(nullptr, name, sourceInputTypes(name));
        EXPECT_TRUE(source.actionsVersionNumber(c.accepted)) << c.className;
        EXPECT_FALSE(source.actionsVersionNumber(c.refused)) << c.className;
        EXPECT_TRUE(source.DBName().isEmpty());
    }
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TUnknownSource")).isEmpty());
    // The outside database's source is there itself: nothing waits in its place.
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TExternalSource")).isEmpty());

    // The Rezuz, XML, version-3 database and earlier program's file sources have their own
    // units now.
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TRezuzSource")).isEmpty());
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TOrvaneSource")).isEmpty());
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TXMLSource")).isEmpty());
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TOrvane3Source")).isEmpty());

    TWaitingSource source(
        nullptr, QStringLiteral("TVAZERASource"), sourceInputTypes(QStringLiteral("TVAZERASource")));
    TPedigree pedigree;
    QString info;
    bool boxSet = true;
    // The answer is queued before the call because getPedigree shows its message while it runs.
    scriptedPresenter().answerMessage(mrClose);
    EXPECT_EQ(source.getPedigree(335, pedigree, info, {}, boxSet, false), -1);
    // ASSERT stops the test here, since messages[0] would be out of range if nothing was shown.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("This source of families is not available yet."));
    EXPECT_EQ(pedigree.numSymbols(), 0);
}
