/*
 * Checks the dialog that ticks a user's permission bits and starts the laptop hand-over. The
 * fixture refills userPermissions with one row per bit; the form lists them, and OK turns the
 * ticked items back into a mask. Bit 6, the copy permission, ties the parts together: it brings
 * out the laptop panel, and OK takes it away again when the connection strings are empty. The
 * hand-over tests start a separate program from a temporary library folder and read its log
 * afterwards. Answers to dialogs and messages are queued before the action that needs them.
 */
#include "TEnvironmentOverride.h"
#include "TSQLiteSource.h"
#include "admin/forms/uPermissionsSelectForm.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace {

// The permission names as a new database holds them, bits 0 to 7.
const char *const kNames[] = {"Group reader",
                              "Group editor",
                              "Reader",
                              "Editor",
                              "Users list read only",
                              "Administrator",
                              "Check pedigrees in and out",
                              "Settings imposed by the administrator"};

class PermissionsForm : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        exec(QStringLiteral("DELETE FROM userPermissions"));
        // A row's id is the mask of its bit: bit 3, `Editor`, is stored as 8.
        for (int bit = 0; bit < 8; ++bit)
            addRow(qint64(1) << bit, QString::fromLatin1(kNames[bit]));
    }

    void addRow(qint64 id, const QString &name)
    {
        QSqlQuery insert(pedigreeDB());
        ASSERT_TRUE(insert.prepare(QStringLiteral(
            "INSERT INTO userPermissions (PermissionsID, Description) VALUES (?, ?)")));
        insert.addBindValue(id);
        insert.addBindValue(name);
        ASSERT_TRUE(insert.exec());
    }

    /** Shows the form and lets `act` work on it while it is open; answers the form's result. */
    template <typename Act> int show(TPermissionsSelectForm &form, Act act)
    {
        // This only queues the work; `act` runs inside showModalForm() below, so holding it by
        // reference is enough.
        ui().answerModal([&](QDialog &) { return act(form); });
        return form.showModalForm();
    }

    // `item` is a position in the list and not a bit number; the two agree only while no row is
    // missing before it.
    static void tick(TPermissionsSelectForm &form, int item, bool on)
    {
        form.PermissionsCB->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_F(PermissionsForm, listsTheRowsThatNameOneBitAndTicksTheUsers)
{
    // None of these four ids may be listed: 3 has two bits, 0 has none, 65536 is bit 16, and 65540
    // would pass for bit 2 if it were cut to 16 bits.
    addRow(3, QStringLiteral("Two bits"));
    addRow(0, QStringLiteral("No bit"));
    addRow(qint64(1) << 16, QStringLiteral("Past the list"));
    addRow((qint64(1) << 16) + 4, QStringLiteral("Reader and more"));
    TPermissionsSelectForm form(nullptr);
    form.userName = QStringLiteral("Ed O'Neill");
    // 72 is 64 + 8, bits 6 and 3, hence the ticked items 3 and 6 below.
    form.permissions = bitset::fromMask(72);
    QStringList names;
    std::vector<int> ticked;
    show(form, [&](TPermissionsSelectForm &shown) {
        for (int item = 0; item < shown.PermissionsCB->count(); ++item) {
            names << shown.PermissionsCB->item(item)->text();
            if (shown.PermissionsCB->item(item)->checkState() == Qt::Checked)
                ticked.push_back(item);
        }
        return int(mrCancel);
    });
    QStringList expected;
    for (const char *name : kNames)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(form.bitValues(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ticked, std::vector<int>({3, 6}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Permissions selection for - Ed O'Neill"));
    // Bit 6 was ticked at show: the panel is out, and the hint comes only with a new tick.
    EXPECT_TRUE(form.CheckInOutPanel->isVisibleTo(&form));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(PermissionsForm, okGivesTheTickedBitsAndKeepsTheOnesNotListed)
{
    // Bits without a row must survive OK: (1 << 20) | 8 with item 3 unticked leaves 1 << 20. In
    // the last row items 3 and 6 make 72, but without connection strings bit 6 is taken out again
    // and 8 remains.
    const struct
    {
        const char *label;
        quint32 given;
        std::vector<int> tick;
        std::vector<int> untick;
        bool strings;
        quint32 expected;
        bool refused;
    } cases[] = {
        {"ticking items 3 and 6", 0, {3, 6}, {}, true, 72, false},
        {"nothing changed", 1u << 5, {}, {}, false, 1u << 5, false},
        {"a bit past the list stays", (1u << 20) | 8, {}, {3}, false, 1u << 20, false},
        {"copying without connection strings", 0, {3, 6}, {}, false, 8, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        TPermissionsSelectForm form(nullptr);
        form.permissions = bitset::fromMask(c.given);
        if (c.strings) {
            form.DBConnectionStr = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a");
            form.UserConnectionStr =
                QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=b");
        }
        const int result = show(form, [&](TPermissionsSelectForm &shown) {
            // Ticking the copy permission tells once what the panel is for.
            if (std::find(c.tick.begin(), c.tick.end(), 6) != c.tick.end())
                ui().answerMessage(mrOk);
            // Queued second because the refusal comes at OK, after the hint that ticking brings.
            if (c.refused)
                ui().answerMessage(mrOk);
            for (int item : c.tick)
                tick(shown, item, true);
            for (int item : c.untick)
                tick(shown, item, false);
            shown.OKBtn->click();
            return shown.result();
        });
        // A refused copy permission still closes the form with OK; just that bit is lost.
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(form.permissions.mask(), c.expected);
        const bool hinted = std::find(c.tick.begin(), c.tick.end(), 6) != c.tick.end();
        // The last row gives both messages, the hint first and the refusal last, which is why
        // front() and back() are read below.
        ASSERT_EQ(ui().messages.size(), std::size_t(hinted) + std::size_t(c.refused));
        if (hinted) {
            EXPECT_EQ(ui().messages.front().title,
                      QStringLiteral("Setting up a laptop for offline use"));
        }
        if (c.refused) {
            EXPECT_EQ(ui().messages.back().title, QStringLiteral("Setting user permissions"));
            EXPECT_EQ(ui().messages.back().icon, tiError);
        }
    }
}

TEST_F(PermissionsForm, theLaptopPanelFollowsTheCopyBitWhereverItsRowStands)
{
    // Without the administrator's row the copy permission is the sixth item, not the seventh.
    exec(QStringLiteral("DELETE FROM userPermissions WHERE PermissionsID = 32"));
    TPermissionsSelectForm form(nullptr);
    std::vector<bool> panel;
    show(form, [&](TPermissionsSelectForm &shown) {
        // isVisibleTo() asks whether the panel would show along with its form, so the answer does
        // not depend on the form being on screen.
        panel.push_back(shown.CheckInOutPanel->isVisibleTo(&shown));
        // One answer serves both changes, since unticking says nothing.
        ui().answerMessage(mrOk);
        tick(shown, 5, true);
        panel.push_back(shown.CheckInOutPanel->isVisibleTo(&shown));
        tick(shown, 5, false);
        panel.push_back(shown.CheckInOutPanel->isVisibleTo(&shown));
        return int(mrCancel);
    });
    // value() gives 0 when the list is too short, so a missing item fails here as a plain
    // mismatch.
    EXPECT_EQ(form.bitValues().value(5), 6);
    EXPECT_EQ(panel, std::vector<bool>({false, true, false}));
    EXPECT_EQ(ui().messages.size(), 1u);
}

TEST(LaptopSettings, onlyTheLaptopUserBecomesEmpty)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("laptop/deeper"));
    // Neither folder level exists yet: the call has to create both, and a file in which the key is
    // present.
    EXPECT_TRUE(clearLaptopUser(folder));
    {
        TMemIniFile made(folder + QStringLiteral("/QZLaptop.ini"));
        EXPECT_TRUE(made.ValueExists(QStringLiteral("Database users"), QStringLiteral("Lineacor")));
    }
    QFile file(folder + QStringLiteral("/QZLaptop.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The accented letter shows whether rewriting the file keeps text outside ASCII.
    file.write(
        "[Database users]\r\nLineacor=jdoe\r\nOther=keep\r\n[Paths]\r\nData=C:\\x\u00e9\r\n");
    file.close();
    QString reason;
    EXPECT_TRUE(clearLaptopUser(folder, &reason)) << reason.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // UTF-8 without a byte-order mark.
    EXPECT_FALSE(written.startsWith("\xef\xbb\xbf"));
    EXPECT_FALSE(written.startsWith("\xff\xfe"));
    const TMemIniFile read(file.fileName());
    // The default `?` tells an emptied key from a removed one, since a missing key would read as
    // `?`.
    EXPECT_EQ(read.ReadString(QStringLiteral("Database users"), QStringLiteral("Lineacor"), "?"),
              QString());
    EXPECT_EQ(read.ReadString(QStringLiteral("Database users"), QStringLiteral("Other"), ""),
              QStringLiteral("keep"));
    EXPECT_EQ(read.ReadString(QStringLiteral("Paths"), QStringLiteral("Data"), ""),
              QStringLiteral("C:\\x\u00e9"));
}

// The hand-over runs the laptop program beside the library: here a stand-in that logs its start.
class LaptopHandOver : public PermissionsForm
{
protected:
    void SetUp() override
    {
        PermissionsForm::SetUp();
        ASSERT_TRUE(fLibrary.isValid());
        fLog = fLibrary.filePath(QStringLiteral("started.txt"));
        TMemIniFile global;
        global.WriteString(QStringLiteral("Laptop"), QStringLiteral("Folder"), laptop());
        // Kept as text so that each hand-over can load the same settings afresh.
        fGlobalText = global.Text();
    }
    // Ends in a slash because file names are appended to it directly.
    QString laptop() const { return fLibrary.filePath(QStringLiteral("laptop")) + '/'; }

    /**
     * Shows the form with `program` as the library's laptop program (none: no program) and, with
     * `startFailure`, runs the hand-over expecting its start to fail.
     */
    TPermissionsSelectForm &
    handOver(const QString &program, bool run = true, bool startFailure = false)
    {
        const QString target = fLibrary.filePath(QStringLiteral("portavel"));
        // QFile::copy() does not overwrite, so a program from an earlier call has to go first.
        QFile::remove(target);
        if (!program.isEmpty()) {
            EXPECT_TRUE(QFile::copy(program, target));
        }
        // The execute bit is added even to a file that is no program, so that its start fails on
        // its content and not on its permissions. Without a file the call fails and its result is
        // ignored.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        UserDetails().Create(fLibrary.path(), false, laptop());
        settingsFiles().globalSettings().SetText(fGlobalText);
        fForm = std::make_unique<TPermissionsSelectForm>(nullptr);
        // Bit 6 is set before the form shows, so ticking brings no hint and no answer is queued
        // for one.
        fForm->permissions = bitset::fromMask(1u << 6);
        show(*fForm, [=, this](TPermissionsSelectForm &shown) {
            // Recorded apart because CopyBtnClick() is called directly below and would run even
            // with the button disabled.
            fEnabled = shown.CopyBtn->isEnabled();
            if (startFailure)
                ui().answerMessage(mrCancel);
            if (run)
                shown.CopyBtnClick();
            else
                ui().answerMessage(mrOk); // the copy permission without connection strings
            shown.OKBtn->click();
            return shown.result();
        });
        return *fForm;
    }

    QTemporaryDir fLibrary;
    QString fLog;
    QString fGlobalText;
    // Owned here so that the reference from handOver() stays valid after the call; the next
    // handOver() destroys that form.
    std::unique_ptr<TPermissionsSelectForm> fForm;
    bool fEnabled = false;
    TSettingsFiles fFiles{QString(), QString(), QString()};
    TScopedInstance<TSettingsFiles> fFilesInPlace{fFiles};
};

TEST_F(LaptopHandOver, runsTheProgramAndHandsBackTheLaptopStrings)
{
    // The started program inherits this variable and logs to the path in it, so it has to be set
    // before the hand-over.
    TEnvironmentOverride log("LINEACOR_PORTAVEL_LOG", fLog.toUtf8());
    TPermissionsSelectForm &form = handOver(QStringLiteral(LINEACOR_PORTAVEL_STANDIN));
    EXPECT_TRUE(fEnabled);
    EXPECT_TRUE(form.ConnectionChanged);
    // The hand-over has filled in both strings, so OK keeps bit 6.
    EXPECT_EQ(form.permissions.mask(), 1u << 6);
    EXPECT_EQ(form.DBConnectionStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + laptop()
                  + QStringLiteral("laptopPedigreeDB.mdb;Persist Security Info=False;"));
    EXPECT_EQ(form.UserConnectionStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + laptop()
                  + QStringLiteral("laptopUserDB.mdb;Persist Security Info=False;"));
    QFile started(fLog);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Once, from the library's folder, without arguments.
    EXPECT_EQ(QString::fromUtf8(started.readAll()),
              QDir(fLibrary.path()).canonicalPath() + QStringLiteral("\t0\n"));
    EXPECT_TRUE(QFile::exists(laptop() + QStringLiteral("QZLaptop.ini")));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LaptopHandOver, aProgramThatCannotStartChangesNoConnection)
{
    TEnvironmentOverride log("LINEACOR_PORTAVEL_LOG", fLog.toUtf8());
    // A file of that name that is no program.
    {
        // The block closes the file, so its bytes are on disk before handOver() copies it.
        QFile bad(fLibrary.filePath(QStringLiteral("not-a-program")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("\x01\x02 no program");
    }
    TPermissionsSelectForm &form =
        handOver(fLibrary.filePath(QStringLiteral("not-a-program")), true, true);
    EXPECT_FALSE(form.ConnectionChanged);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Starting new process"));
    EXPECT_FALSE(QFile::exists(fLog));

    // Without the program the button stays disabled.
    ui().reset();
    // This replaces the form, so `form` must not be used from here on. It also removes the bad
    // program that the first call left in the library.
    handOver(QString(), false);
    EXPECT_FALSE(fEnabled);
}

} // namespace
