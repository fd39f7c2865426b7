// The letters menu of the individual pop-up: built from the data module's letters, following the
// settings, and a letter run with the window hidden meanwhile and given back afterwards.

#include "TEditingInDatabase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

QStringList captions(const QAction &letters)
{
    QStringList list;
    if (letters.menu())
        for (const QAction *entry : letters.menu()->actions())
            list << entry->text();
    return list;
}

} // namespace

TEST_F(FormEditingInDatabase, TheLettersMenuFollowsTheSettingsAndALetterGivesTheWindowBack)
{
    for (const char *sql : {"INSERT INTO extMenu VALUES (2, 'Summary')",
                            "INSERT INTO extMenu VALUES (1, 'Clinic letter')"})
        exec(QString::fromLatin1(sql), userDB());
    QAction *letters = fWindow->action(QStringLiteral("LettersAction"));
    ASSERT_NE(letters, nullptr);

    fSettings.setGetLettersFromUser(true);
    fWindow->buildLettersMenu();
    EXPECT_TRUE(letters->isVisible());
    EXPECT_EQ(captions(*letters),
              (QStringList{QStringLiteral("Clinic letter"), QStringLiteral("Summary")}));

    window().Pedigree().selectSymbol(0, false);
    fWindow->show();
    ui().answerMessage(mrOk);
    letters->menu()->actions().at(1)->trigger();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Letters of the user database run in Access, which this system "
                             "does not have."));
    EXPECT_TRUE(fWindow->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    fSettings.setGetLettersFromUser(false);
    fWindow->buildLettersMenu();
    EXPECT_FALSE(letters->isVisible()) << "no letters: the menu is hidden";
    EXPECT_TRUE(captions(*letters).isEmpty());
    fWindow->hide();
}
