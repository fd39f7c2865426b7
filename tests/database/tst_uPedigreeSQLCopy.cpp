#include "TCopyLayoutStandIn.h"
#include "TRoundTripFamily.h"
#include "TSQLiteSource.h"
#include "TScriptStatements.h"
#include "database/uPedigreeCopy.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

#include <stdexcept>

namespace {

class PedigreeSQLCopy : public TSQLiteSourceTest
{
protected:
    /** Every row of every table, as text, in a fixed order. */
    QMap<QString, QStringList> contents()
    {
        QMap<QString, QStringList> tables;
        for (const QString &table : pedigreeDB().tables()) {
            QSqlQuery q(pedigreeDB());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + table)) << table.toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << values.join(QLatin1Char('|'));
            }
            rows.sort();
            tables[table] = rows;
        }
        return tables;
    }
    TCopyLayoutStandIn fLayout;

    int load(TPedigreeDBSource &source, const QString &number, TPedigree &pedigree)
    {
        QString info = number;
        bool boxSet = false;
        return source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
    }
};

// The file holds the family as statements: written without changing the database, readable by
// its owner only, named by the number made safe, and run on a database that lacks the family
// it gives the family back.
TEST_F(PedigreeSQLCopy, theFileRebuildsTheFamilyOnAnotherDatabaseAndChangesNothing)
{
    const QString number = QStringLiteral("SQL/7");
    {
        TPedigree stored;
        roundtrip::buildFamily(stored);
        stored.setPedigreeNumber(number);
        ASSERT_EQ(fSource->createPedigreeInDB(stored, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(fSource->savePedigree(stored, false));
        fSource->clearPedigreeLock(stored.DBPedigreeID());
    }
    resetManifestationState();
    TPedigree expected;
    ASSERT_EQ(load(*fSource, number, expected), 0);
    fSource->clearPedigreeLock(expected.DBPedigreeID());
    // The couples as their rows hold them (comments, line colours and shifts included), not as
    // a layout draws them again.
    ASSERT_EQ(expected.famAttributes().number(), 4);

    const QMap<QString, QStringList> before = contents();
    const QString folder = fDir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString fileName;
    QString reason;
    ASSERT_TRUE(
        writePedigreeSQLFile(fModule->PedigreeDBConnection, number, folder, &fileName, &reason))
        << reason.toStdString();
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(fileName, QDir(folder).filePath(QStringLiteral("SQL_7.sql")));
    EXPECT_EQ(QFile::permissions(fileName),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser);

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(script.startsWith(QStringLiteral("-- DBVersion 1.42\n")))
        << script.left(40).toStdString();

    // A new database at the current schema with the installation's reference lists (diseases,
    // markers, tests: the family names them, it does not carry them) and without the family.
    const QString otherFile = fDir.filePath(QStringLiteral("Other.mdb"));
    ASSERT_TRUE(createEmbeddedDatabase(otherFile, eSchemaDatabase::sdPedigree));
    TDataConnection other(QStringLiteral("OtherPedigreeDB"));
    other.setConnectionString(jet(otherFile));
    ASSERT_TRUE(other.Open());
    {
        QSqlDatabase db = other.database();
        QString error;
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        // The disease the family brought is in the clinic's list too.
        exec(QStringLiteral("DELETE FROM Manifestations"), db);
        QSqlQuery rows(pedigreeDB());
        ASSERT_TRUE(rows.exec(QStringLiteral("SELECT * FROM Manifestations")));
        while (rows.next()) {
            QSqlQuery insert(db);
            QStringList marks;
            for (int i = 0; i < rows.record().count(); ++i)
                marks << QStringLiteral("?");
            ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO Manifestations VALUES (")
                                       + marks.join(QLatin1Char(',')) + QLatin1Char(')')));
            for (int i = 0; i < rows.record().count(); ++i)
                insert.addBindValue(rows.value(i));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
        const QStringList statements = scriptStatements(script);
        ASSERT_FALSE(statements.isEmpty());
        for (const QString &statement : statements)
            exec(statement, db);
    }

    resetManifestationState();
    TPedigreeDBSource otherSource(&fOwner, fModule.get());
    otherSource.SetPedigreeConnection(other);
    TPedigree loaded;
    ASSERT_EQ(load(otherSource, number, loaded), 0);
    // The rows are new ones: their ids differ, everything else is the family's.
    for (int n = 0; n < expected.numAnnotations(); ++n)
        for (int k = 0; k < loaded.numAnnotations(); ++k)
            if (loaded.getAnnotation(k)->stream() == expected.getAnnotation(n)->stream())
                expected.getAnnotation(n)->setPedigreeDBID(loaded.getAnnotation(k)->PedigreeDBID());
    static const QRegularExpression newIds(
        QStringLiteral("^(database id|individual \\d+ (pedigree id|risk id|diagnosis .* row)|"
                       "partnership \\d+\\+\\d+ id):"));
    QStringList differences;
    for (const QString &line : roundtrip::differences(expected, loaded))
        if (!newIds.match(line).hasMatch())
            differences << line;
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(loaded.numSymbols(), expected.numSymbols());
    otherSource.clearPedigreeLock(loaded.DBPedigreeID());
}

// Nothing is written when the family cannot be read or laid out or the file cannot be made; an
// earlier file of the number stays as it was. A failure that breaks the writing off leaves the
// lines collected so far and passes on.
TEST_F(PedigreeSQLCopy, aFailureWritesNoFileAndSaysWhy)
{
    const QString folder = fDir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString earlier = QDir(folder).filePath(QStringLiteral("NOSUCH.sql"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    const struct
    {
        const char *number;
        QString folder;
        const char *file;
    } cases[] = {
        {"NOSUCH", folder, "NOSUCH.sql"},
        {"10", fDir.filePath(QStringLiteral("missing/folder")), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        for (int i = 0; i < 4; ++i)
            ui().answerMessage(mrOk);
        QString fileName;
        QString reason;
        EXPECT_FALSE(writePedigreeSQLFile(
            fModule->PedigreeDBConnection, QLatin1String(c.number), c.folder, &fileName, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(fileName,
                  QDir(c.folder).filePath(QLatin1String(c.number) + QStringLiteral(".sql")));
        scriptedPresenter().reset();
    }
    // Without the window's layout the partnerships could not be written: no file.
    {
        TCopyWindowServices none;
        const TRegistration<TCopyWindowServices> inPlace(QStringLiteral("no layout"), none);
        QString reason;
        EXPECT_FALSE(writePedigreeSQLFile(
            fModule->PedigreeDBConnection, QStringLiteral("10"), folder, nullptr, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("10.sql"))));
        scriptedPresenter().reset();
    }
    // A failure that breaks off the writing leaves what was collected so far, and goes on.
    {
        TCopyWindowServices failing{[](TPedigree &) { throw std::runtime_error("layout failed"); },
                                    {}};
        const TRegistration<TCopyWindowServices> inPlace(QStringLiteral("failing layout"), failing);
        EXPECT_THROW(writePedigreeSQLFile(
                         fModule->PedigreeDBConnection, QStringLiteral("10"), folder, nullptr),
                     std::runtime_error);
        QFile partial(QDir(folder).filePath(QStringLiteral("10.sql")));
        ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
        EXPECT_EQ(partial.readAll(), QByteArray("-- DBVersion 1.42\n"));
        scriptedPresenter().reset();
    }
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(fDir.filePath(QStringLiteral("missing/folder/10.sql"))));
}

} // namespace
