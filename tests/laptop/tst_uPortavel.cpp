/*
 * Runs the laptop set-up window against prepared settings and network files, then checks its
 * labels, its messages and what it leaves on disk. Answers to messages and dialogs are queued
 * before the call that raises them. The set-up starts from the event loop, so the tests that show
 * the window wait on a condition before checking results.
 */
#include "TLaptopFixture.h"
#include "TWaitUntil.h"
#include "laptop/forms/uPortavel.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

class Portavel : public LaptopFixture
{
};

TEST_F(Portavel, showingPostsTheStartAndAnUnreachableNetworkClosesTheWindow)
{
    writeSettings(QStringLiteral("clin1"), QStringLiteral("rz1"));
    TfrmInfo form(places, commandLine); // no launcher in the network folder
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Setting up Lineacor on a laptop"));
    EXPECT_EQ(form.width(), 832);
    EXPECT_EQ(form.height(), 212);
    // geometry() leaves out the window frame, so it is the client area that must be centred in the
    // space panels leave free.
    EXPECT_EQ(form.geometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(form.smBtnStart->text(), QStringLiteral("Start setup..."));
    ui().answerMessage(mrOk);

    form.show();
    // The start waits for the event loop: the window is on the screen first.
    EXPECT_EQ(form.smLblbAction->text(), QStringLiteral("Starting up"));
    // An empty list here shows that show() returned before the start was tried.
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(waits::until([&] { return !form.isVisible(); }));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("You are not connected to your local network"));
    // A failed start leaves this false, which lets the next test use it as the sign of completion.
    EXPECT_FALSE(form.hasRun);
}

TEST_F(Portavel, aCompletedSetUpWaitsForClose)
{
    const QString network = makeNetworkDatabase(places.sourceFolder);
    onFile(network,
           QStringLiteral("INSERT INTO Users (UserID, Password) VALUES (?, ?)"),
           {QStringLiteral("clin1"), QStringLiteral("hash")});
    // Only the file's presence is checked later, so any content will do.
    writeFile(
        places.sourceFolder + QStringLiteral("famyra"), "launcher", QDateTime::currentDateTime());
    writeSettings(QStringLiteral("clin1"), QStringLiteral("rz1"));
    TfrmInfo form(places, commandLine);
    form.show();
    // An assertion, because everything below reads the results of a finished run.
    ASSERT_TRUE(waits::until([&] { return form.hasRun; }));

    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(form.smBtnStart->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form.smBtnStart->isEnabled());
    EXPECT_EQ(form.smLblbActionOn->text(), QStringLiteral("Completed"));
    EXPECT_TRUE(form.isVisible());
    for (const QString &file : {TLaptopFiles::pedigreeDB,
                                TLaptopFiles::userDB,
                                TLaptopFiles::connectionsFile,
                                QStringLiteral("famyra")})
        EXPECT_TRUE(QFileInfo::exists(places.laptopFolder + file)) << file.toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(places.desktopFolder + QStringLiteral("Laptop Lineacor.desktop")));
    // Reads the row back, since an existing file alone would not show that the user reached the
    // laptop.
    EXPECT_EQ(rowsOf(laptopDatabase(), QStringLiteral("SELECT UserID FROM Users")),
              QStringList{QStringLiteral("clin1")});

    form.smBtnStart->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Portavel, thePasswordIsAskedHidden)
{
    TfrmInfo form(places, commandLine);
    ui().answerModal([](QDialog &dialog) {
        // The cast is unchecked: it holds only while askPassword shows a QInputDialog.
        auto &input = static_cast<QInputDialog &>(dialog);
        EXPECT_EQ(input.textEchoMode(), QLineEdit::Password);
        EXPECT_TRUE(input.labelText().contains(QStringLiteral("clin1")));
        input.setTextValue(QStringLiteral("secret"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(form.askPassword(QStringLiteral("clin1")), QStringLiteral("secret"));
    // Cancelling gives nullopt, which stays distinct from an empty password.
    ui().answerModal(int(QDialog::Rejected));
    EXPECT_EQ(form.askPassword(QStringLiteral("clin1")), std::nullopt);
}

} // namespace
