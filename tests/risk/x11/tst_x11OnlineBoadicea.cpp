// The BOADICEA page brought up inside the X11 test bed: a key-logging stand-in titled as the
// page's browser window stands for the page, another for the program the user was in.
#include "TKeylogWindow.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "foundation/uX11Windows.h"
#include "risk/uOnlineBoadicea.h"

#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kOther = QStringLiteral("Another program");
const QString kPageWindow = QStringLiteral("BOADICEA risk estimation - Web browser");
const QString kAddress = QStringLiteral("https://boadicea.example.org/v3/");
const QString kFile = QStringLiteral("/home/user/Documents/OnlineBoadicea.ped");

class BoadiceaPageX11 : public ::testing::Test
{
protected:
    BoadiceaPageX11()
    {
        scriptedPresenter().reset();
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &fCatcher, "open");
    }
    ~BoadiceaPageX11() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        scriptedPresenter().reset();
    }

    TUrlCatcher fCatcher;
};

TEST_F(BoadiceaPageX11, theOpenPageIsRaisedAndNoBrowserIsAsked)
{
    TKeylogWindow page(kPageWindow);
    TKeylogWindow other(kOther);
    ASSERT_TRUE(page.started());
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(kOther));
    const TX11Window pageWindow = page.window(kPageWindow);
    ASSERT_NE(pageWindow, 0u);

    EXPECT_TRUE(showBoadiceaPage(kAddress, kFile));
    EXPECT_EQ(activeX11Window(), pageWindow);
    EXPECT_TRUE(fCatcher.urls.isEmpty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(BoadiceaPageX11, withoutThePageTheAddressIsOpened)
{
    TKeylogWindow other(kOther);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(kOther));

    EXPECT_TRUE(showBoadiceaPage(kAddress, kFile));
    EXPECT_EQ(fCatcher.urls, QList<QUrl>({QUrl(kAddress)}));
    EXPECT_EQ(activeX11Window(), other.window(kOther));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Without an address nothing is raised or opened, even with the page's window there.
TEST_F(BoadiceaPageX11, anEmptyAddressRaisesNothing)
{
    TKeylogWindow page(kPageWindow);
    TKeylogWindow other(kOther);
    ASSERT_TRUE(page.started());
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(kOther));
    scriptedPresenter().answerMessage(mrOk);

    EXPECT_FALSE(showBoadiceaPage(QString(), kFile));
    EXPECT_EQ(activeX11Window(), other.window(kOther));
    EXPECT_TRUE(fCatcher.urls.isEmpty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("Boadicea URL:")));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(kFile));
}

} // namespace
