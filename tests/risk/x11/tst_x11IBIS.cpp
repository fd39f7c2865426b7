// The hand-over to the IBIS calculator inside the X11 test bed: the calculator is a key-logging
// stand-in started through a "RiskFileCalc.sh" in the calculator's folder, and another program's
// window shows where stray keys would go.
#include "TKeylogWindow.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "TWaitUntil.h"
#include "foundation/uX11Windows.h"
#include "risk/uIBIS.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kOther = QStringLiteral("Another program");
// A path with characters the key language would read as commands.
const QString kFamilyFile = QStringLiteral("/tmp/a+b (1)/VantiroFamily.txt");

/** The keysym names of the key presses of a log, modifiers left out. */
QStringList presses(const QStringList &log)
{
    QStringList keys;
    for (const QString &line : log) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[0] == QLatin1String("press")
            && !parts[1].startsWith(QLatin1String("Shift"))
            && !parts[1].startsWith(QLatin1String("Alt")))
            keys << parts[1];
    }
    return keys;
}

/** The keysym names the path's characters are typed as, then Return. */
QStringList pathPresses(const QString &path)
{
    QStringList keys;
    for (const QChar c : path) {
        switch (c.unicode()) {
        case '/':
            keys << QStringLiteral("slash");
            break;
        case ' ':
            keys << QStringLiteral("space");
            break;
        case '+':
            keys << QStringLiteral("plus");
            break;
        case '(':
            keys << QStringLiteral("parenleft");
            break;
        case ')':
            keys << QStringLiteral("parenright");
            break;
        case '.':
            keys << QStringLiteral("period");
            break;
        default:
            keys << QString(c);
        }
    }
    keys << QStringLiteral("Return");
    return keys;
}

class IBISHandOverX11 : public ::testing::Test
{
protected:
    IBISHandOverX11()
    {
        fFolder = fDir.path() + QLatin1Char('/');
        fLog = fDir.filePath(QStringLiteral("keys.log"));
        fPidFile = fDir.filePath(QStringLiteral("pid"));
        scriptedPresenter().reset();
    }
    ~IBISHandOverX11() override
    {
        QFile pid(fPidFile);
        if (pid.open(QIODevice::ReadOnly))
            if (const int started = pid.readAll().trimmed().toInt(); started > 0)
                ::kill(started, SIGTERM);
        scriptedPresenter().reset();
    }

    /** The calculator's script: the stand-in in its place (its own process), or a program
     * that shows no window. */
    TIBISCalculator install(bool withWindow)
    {
        QFile script(fFolder + QStringLiteral("RiskFileCalc.sh"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        QByteArray text = "#!/bin/sh\necho $$ > '" + fPidFile.toUtf8() + "'\n";
        if (withWindow)
            text += "exec '" LINEACOR_KEYLOG_STANDIN "' --title 'IBIS calculator' --log '"
                    + fLog.toUtf8() + "' --time-limit 30\n";
        else
            text += "sleep 1\n";
        script.write(text);
        script.close();
        const TIBISCalculator calculator = chooseIBISCalculator(fFolder);
        EXPECT_EQ(calculator.version, 7);
        return calculator;
    }

    QStringList log() const
    {
        QFile file(fLog);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    /** The stand-in's log once `count` keys have been pressed, or after the wait's limit. */
    QStringList logOf(int count) const
    {
        QStringList lines;
        waits::until([&] {
            lines = log();
            return presses(lines).size() >= count;
        });
        return lines;
    }

    QTemporaryDir fDir;
    QString fFolder;
    QString fLog;
    QString fPidFile;
};

TEST_F(IBISHandOverX11, theKeysReachTheCalculatorOnly)
{
    TKeylogWindow other(kOther);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(kOther));
    const TIBISCalculator calculator = install(true);

    TPauseRecorder pauses;
    EXPECT_TRUE(handOverToIBIS(calculator, kFamilyFile));
    EXPECT_EQ(pauses.pauses, (std::vector<int>{50, 250}));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    const QStringList expected =
        QStringList{QStringLiteral("F"), QStringLiteral("O")} + pathPresses(kFamilyFile);
    EXPECT_EQ(presses(logOf(int(expected.size()))), expected);
    EXPECT_TRUE(log().first().startsWith(QStringLiteral("press Alt_L"))) << "File, Open with Alt";
    EXPECT_TRUE(presses(other.log()).isEmpty());
}

TEST_F(IBISHandOverX11, aFocusTakenAwayStopsTheKeys)
{
    TKeylogWindow other(kOther);
    ASSERT_TRUE(other.started());
    const TIBISCalculator calculator = install(true);

    // Another program takes the focus while the calculator opens its file dialog.
    TPauseRecorder pauses;
    bool moved = false;
    pauses.onPause = [&] {
        if (pauses.pauses.size() == 2)
            moved = activateWindowByTitle(kOther);
    };
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(handOverToIBIS(calculator, kFamilyFile));
    EXPECT_TRUE(moved);

    EXPECT_EQ(presses(logOf(2)), (QStringList{QStringLiteral("F"), QStringLiteral("O")}));
    QThread::msleep(200);
    EXPECT_TRUE(presses(other.log()).isEmpty()) << "the path went to another program";
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(kFamilyFile));
}

TEST_F(IBISHandOverX11, aCalculatorWithoutItsWindowGetsNoKeys)
{
    TKeylogWindow other(kOther);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(kOther));
    const TIBISCalculator calculator = install(false);

    TPauseRecorder pauses;
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(handOverToIBIS(calculator, kFamilyFile));
    EXPECT_TRUE(pauses.pauses.empty());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(kFamilyFile));
    QThread::msleep(200);
    EXPECT_TRUE(presses(other.log()).isEmpty());
}

} // namespace
