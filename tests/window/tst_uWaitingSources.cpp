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
        {"TXMLSource", 161, 601},
        {"TQuestionnaireSource", 214, 215},
        {"TVAZERASource", 335, 301},
        {"TOrvaneSource", 419, 420},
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

    // The Rezuz source and the version-3 database's have their own units now.
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TRezuzSource")).isEmpty());
    EXPECT_TRUE(sourceInputTypes(QStringLiteral("TOrvane3Source")).isEmpty());

    TWaitingSource source(
        nullptr, QStringLiteral("TOrvaneSource"), sourceInputTypes(QStringLiteral("TOrvaneSource")));
    TPedigree pedigree;
    QString info;
    bool boxSet = true;
    scriptedPresenter().answerMessage(mrClose);
    EXPECT_EQ(source.getPedigree(419, pedigree, info, {}, boxSet, false), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("This source of families is not available yet."));
    EXPECT_EQ(pedigree.numSymbols(), 0);
}
