#include "TSnapshotFixtures.h"
#include "database/uNewInstallation.h"
#include "foundation/uAddOnsContract.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>

namespace {

using TBuffer = std::array<char16_t, kAddOnsBufferUnits>;

/** The built add-ons library, loaded by its path as the main library loads it. */
class AddOnsLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHandle = dlopen(QZADDONS_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fHandle, nullptr) << dlerror();
        fList = reinterpret_cast<TLetterMenuItems>(dlsym(fHandle, "LetterMenuItems"));
        fFill = reinterpret_cast<TFillLetter>(dlsym(fHandle, "fillLetter"));
        ASSERT_NE(fList, nullptr);
        ASSERT_NE(fFill, nullptr);
    }
    void TearDown() override
    {
        if (fHandle)
            dlclose(fHandle);
    }

    /** A buffer holding `text`, then `filler` to its end. */
    static TBuffer buffer(const QString &text, char16_t filler)
    {
        TBuffer units;
        units.fill(filler);
        std::copy(text.utf16(), text.utf16() + text.size(), units.begin());
        return units;
    }

    QString folderWith(const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(fFolder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return fFolder.path() + u'/';
    }

    void *fHandle = nullptr;
    TLetterMenuItems fList = nullptr;
    TFillLetter fFill = nullptr;
    QTemporaryDir fFolder;
};

} // namespace

TEST_F(AddOnsLibrary, TheReplyGoesOverTheBufferStartAndEndsWithAZero)
{
    const QString folder =
        folderWith({QStringLiteral("Clinic.doc"), QStringLiteral("Referral.xlsx")});
    TBuffer items = buffer(QStringLiteral("Letters from folder and a longer text"), u'x');
    const TBuffer before = items;
    fList(reinterpret_cast<const char16_t *>(folder.utf16()), items.data());
    EXPECT_EQ(QString::fromUtf16(items.data()), u"Clinic;0;Referral;1;");
    // Only the reply and its zero are written: the rest is as the caller left it.
    EXPECT_TRUE(std::equal(items.begin() + 21, items.end(), before.begin() + 21));
}

TEST_F(AddOnsLibrary, AnEmptyFolderLeavesTheBufferUnchanged)
{
    const QString folder = folderWith({});
    TBuffer items = buffer(QStringLiteral("Letters from folder"), 0);
    const TBuffer before = items;
    fList(reinterpret_cast<const char16_t *>(folder.utf16()), items.data());
    EXPECT_EQ(items, before);
}

TEST_F(AddOnsLibrary, ALongReplyFitsTheBufferWithItsZero)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names.append(QStringLiteral("A letter template of some length %1.docx")
                         .arg(i, 3, 10, QLatin1Char('0')));
    const QString folder = folderWith(names);
    TBuffer items = buffer(QString(), u'x');
    fList(reinterpret_cast<const char16_t *>(folder.utf16()), items.data());
    const auto zero = std::find(items.begin(), items.end(), char16_t(0));
    ASSERT_NE(zero, items.end());
    const QString reply = QString::fromUtf16(items.data(), zero - items.begin());
    EXPECT_TRUE(reply.endsWith(u';'));
    const QStringList parts = reply.split(u';');
    EXPECT_EQ(parts.at(parts.size() - 2), QString::number(parts.size() / 2 - 1));
}

TEST_F(AddOnsLibrary, ALetterNumberOutsideTheReplyGivesTheFolderBack)
{
    folderWith({QStringLiteral("Clinic.docx")});
    TBuffer items = buffer(QString(), 0);
    const QString letters = fFolder.path() + u'/';
    fList(reinterpret_cast<const char16_t *>(letters.utf16()), items.data());

    const QString saveFolder = QStringLiteral("/tmp/letters saved/");
    TBuffer folder = buffer(saveFolder, u'x');
    folder[saveFolder.size()] = 0;
    const QString data = QStringLiteral("a\u00ACb");
    for (int number : {999, 1001, 5000}) {
        fFill(number, reinterpret_cast<const char16_t *>(data.utf16()), folder.data());
        EXPECT_EQ(QString::fromUtf16(folder.data()), saveFolder) << number;
    }
}

// ---- The snapshot browser through its export ----

namespace {

/** What the library's modal window showed before it was closed. */
struct TShownWindow
{
    QString title;
    int items = -1;
    QString footer;
};

/**
 * Runs `call`, which shows a modal window of the library's own (its presenter is its own),
 * and notes and closes the first such window as soon as it is up.
 */
template <typename Call> TShownWindow closingFirstWindow(Call call)
{
    TShownWindow shown;
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || seen)
            return;
        seen = true;
        shown.title = modal->windowTitle();
        if (const auto *list = modal->findChild<QListWidget *>(QStringLiteral("imgLbSnapshots")))
            shown.items = list->count();
        if (const auto *footer =
                modal->findChild<QLabel *>(QStringLiteral("imgLbSnapshotsFooterText")))
            shown.footer = footer->text();
        modal->close();
    });
    timer.start();
    call();
    return shown;
}

const char16_t *utf16(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

TEST_F(AddOnsLibrary, ShowSnapshotsShowsTheStoredDrawingsOrSaysWhyNot)
{
    const auto show = reinterpret_cast<TShowSnapshots>(dlsym(fHandle, "ShowSnapshots"));
    ASSERT_NE(show, nullptr);
    const QString file = fFolder.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    QString error;
    ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
        << error.toStdString();
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snapshots-setup"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, snapshotDate, "
            "Comment, EMF) VALUES (?, 'adm1', 7, ?, 'review', ?)")));
        for (int i : {1, 2}) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("2020-01-0%1 00:00:00").arg(i));
            q.addBindValue(snapshots::drawing(300 * i, 100, "red"));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("snapshots-setup"));

    const QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    const QString number = QStringLiteral("F 7");
    TShownWindow shown = closingFirstWindow([&] { show(utf16(connection), utf16(number), 7); });
    EXPECT_EQ(shown.title, QStringLiteral("Database Browser"));
    EXPECT_EQ(shown.items, 2);
    EXPECT_EQ(shown.footer, QStringLiteral("F 7 [2 Records]"));

    // A database it cannot open, or no texts at all: a message, and no browser.
    const QString missing =
        QStringLiteral("Data Source=") + fFolder.filePath(QStringLiteral("x.mdb"));
    for (const char16_t *given : {utf16(missing), static_cast<const char16_t *>(nullptr)}) {
        shown = closingFirstWindow([&] { show(given, nullptr, 7); });
        EXPECT_EQ(shown.title, QStringLiteral("Database Browser"));
        EXPECT_EQ(shown.items, -1);
    }
}
