#pragma once

// An installation on the network and a laptop, each in a folder of its own under one temporary
// folder, for the laptop set-up's cases.

#include "TScriptedPresenter.h"
#include "database/uLaptopFiles.h"
#include "database/uNewInstallation.h"
#include "foundation/uIniFile.h"
#include "laptop/uLaptopSetup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

/** The window of the set-up as a test sees it: progress recorded, passwords from a script. */
class TRecordingView final : public ILaptopSetupView
{
public:
    void showStep(const QString &text) override { steps << text; }
    void showItem(const QString &text) override { items << text; }
    std::optional<QString> askPassword(const QString &userID) override
    {
        askedPasswordOf << userID;
        if (passwords.empty()) {
            ADD_FAILURE() << "no password scripted for " << userID.toStdString();
            return std::nullopt;
        }
        const QString answer = passwords.takeFirst();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }

    QStringList steps;
    QStringList items;
    QStringList askedPasswordOf;
    /** The answers in turn; a null text cancels the question. */
    QStringList passwords;
};

class LaptopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        for (const char *folder : {"network", "laptop", "common", "desktop"})
            ASSERT_TRUE(QDir(fRoot.path()).mkpath(QString::fromLatin1(folder)));
        places.sourceFolder = folder("network");
        places.programFolder = folder("network");
        places.laptopFolder = folder("laptop");
        places.commonDataFolder = folder("common");
        places.desktopFolder = folder("desktop");
        commandLine.networkLocation = places.programFolder;
    }

    QString folder(const char *name) const
    {
        return fRoot.filePath(QString::fromLatin1(name)) + QLatin1Char('/');
    }

    /** Writes a file with the text and the modification time. */
    static void writeFile(const QString &path, const QByteArray &text, const QDateTime &modified)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(text), text.size());
        // Written out first: a later flush would give the file the present time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    /** Makes an empty pedigree database and a plain connections file naming it. */
    QString makeNetworkDatabase(const QString &cstFolder)
    {
        const QString file = folder("network") + QStringLiteral("PedigreeDatabase.mdb");
        QString error;
        EXPECT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
        writeFile(cstFolder + QStringLiteral("Stirpex.cst"),
                  "PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.toUtf8()
                      + ";Persist Security Info=False\r\n",
                  QDateTime::currentDateTime());
        return file;
    }

    QString laptopDatabase() const { return places.laptopFolder + TLaptopFiles::pedigreeDB; }

    /** Runs the statements on an embedded database file, each with its bound values. */
    static void onFile(const QString &file, const QString &sql, const QVariantList &values = {})
    {
        const QString name = QStringLiteral("laptop-fixture");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
            for (const QVariant &value : values)
                query.addBindValue(value);
            EXPECT_TRUE(query.exec())
                << sql.toStdString() << ": " << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    /** The rows a query gives on an embedded database file, cells joined by "|". */
    static QStringList rowsOf(const QString &file, const QString &sql)
    {
        const QString name = QStringLiteral("laptop-fixture-read");
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            while (query.next()) {
                QStringList cells;
                for (int i = 0; i < query.record().count(); ++i)
                    cells << (query.value(i).isNull() ? QStringLiteral("NULL")
                                                      : query.value(i).toString());
                rows << cells.join(QLatin1Char('|'));
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    void writeSettings(const QString &user, const QString &rezuz)
    {
        TMemIniFile ini(places.laptopFolder + TLaptopFiles::settingsFile);
        ini.WriteString(QStringLiteral("Database users"), QStringLiteral("Lineacor"), user);
        ini.WriteString(QStringLiteral("Database users"), QStringLiteral("Rezuz"), rezuz);
        ASSERT_TRUE(saveLaptopSettings(ini, places.laptopFolder + TLaptopFiles::settingsFile));
    }

    QString storedSetting(const char *key) const
    {
        return TMemIniFile(places.laptopFolder + TLaptopFiles::settingsFile)
            .ReadString(QStringLiteral("Database users"),
                        QString::fromLatin1(key),
                        QStringLiteral("<none>"));
    }

    /**
     * The laptop's reference rows against the network's 9001 "Welsh", 9002 "irish" and 9003
     * "Manx": "IRISH" under another id, and another row under the id "Manx" brings.
     */
    void addLaptopEthnicities()
    {
        const QString insert = QStringLiteral(
            "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES (?, ?)");
        onFile(laptopDatabase(), insert, {9102, QStringLiteral("IRISH")});
        onFile(laptopDatabase(), insert, {9003, QStringLiteral("Cornish")});
    }

    /** Only "Welsh" came: "irish" differs from a laptop key in case, "Manx" was refused. */
    void expectWelshAppendedAndOneRowRefused()
    {
        EXPECT_EQ(rowsOf(laptopDatabase(),
                         QStringLiteral("SELECT EthnicitiesID, EthnicityDescription FROM "
                                        "Ethnicities WHERE EthnicitiesID > 9000 ORDER BY 1")),
                  (QStringList{QStringLiteral("9001|Welsh"),
                               QStringLiteral("9003|Cornish"),
                               QStringLiteral("9102|IRISH")}));
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("Error updating table Ethnicities in Laptop DB"));
        EXPECT_TRUE(ui().messages[0].content.startsWith(QStringLiteral("1 ")));
    }

    TScriptedPresenter &ui() { return scriptedPresenter(); }

    QTemporaryDir fRoot;
    TLaptopPlaces places;
    TLaptopCommandLine commandLine;
    TRecordingView view;
};
