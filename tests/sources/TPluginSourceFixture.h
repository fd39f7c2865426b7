#pragma once

// The plug-in source over the SQLite pedigree database of a new installation: a library folder
// of its own that receives copies of the sample plug-ins a case needs, a user settings file on
// disk that names the sample's reply files, and the replies written as the sample copies them.

#include "TSQLiteSource.h"
#include "TSourceStoreInPlace.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "sources/QZExtPlugin.h"
#include "sources/uExtDllInterface.h"

#include <QDir>
#include <QFile>

#include <map>
#include <optional>

class TPluginSourceTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fLibrary = fDir.filePath(QStringLiteral("library"));
        ASSERT_TRUE(QDir().mkpath(fLibrary));
        fStore.emplace(fDir, *fSource, *fModule);
        ui().reset();
    }
    void TearDown() override
    {
        EXPECT_EQ(ui().pending(), 0u) << "answers left unused";
        fStore.reset();
        TSQLiteSourceTest::TearDown();
    }

    /** Copies a sample plug-in (its file name in the sample folder) into the library folder. */
    void install(const QString &sample, const QString &as = QString())
    {
        const QString from = QStringLiteral(LINEACOR_SAMPLE_PLUGIN_FOLDER "/") + sample;
        const QString to = QDir(fLibrary).filePath(as.isEmpty() ? sample : as);
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }
    std::unique_ptr<TExternalDllSource> makeSource()
    {
        TPedigreeDBSource *database = fSource.get();
        return std::make_unique<TExternalDllSource>(
            &fOwner, [database] { return database; }, fLibrary);
    }

    TMemIniFile &userSettings() { return fStore->files.userSettings(); }
    static QString section() { return QStringLiteral("Sample plug-in"); }

public:
    // The replies' strings, also for the cases on the MariaDB server.

    /** The strings as the sample copies them into the buffer: each followed by its zero. */
    static QByteArray replyBytes(const QStringList &strings)
    {
        QString text;
        for (const QString &s : strings)
            text += s + QChar(0);
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }

protected:
    /** Writes a reply file and names it in the sample's section under `key`. */
    void setReply(const QByteArray &bytes, const QString &key = QStringLiteral("Reply file"))
    {
        const QString file = fDir.filePath(key + QStringLiteral(".bin"));
        writeFile(file, bytes);
        userSettings().WriteString(section(), key, file);
    }
    void setReply(const QStringList &strings) { setReply(replyBytes(strings)); }
    void setMarkers(const QStringList &strings)
    {
        setReply(replyBytes(strings), QStringLiteral("Marker file"));
    }

public:
    /** A full row of 42 values with the ones given. */
    static QStringList row(const std::map<int, QString> &values)
    {
        QStringList out;
        for (int p = 0; p < QZEXT_ROW_VALUES; ++p) {
            const auto it = values.find(p);
            out.append(it == values.end() ? QString() : it->second);
        }
        return out;
    }
    /** The head of a file block; the rows follow. */
    static QStringList fileHead(const QString &external,
                                int rows,
                                int values = QZEXT_ROW_VALUES,
                                const QString &markerKind = QStringLiteral("0"),
                                const QString &mask = QStringLiteral("yyyymmdd"),
                                const QString &female = QString(),
                                const QString &prompt = QStringLiteral("1"))
    {
        return {prompt,
                markerKind,
                external,
                QString::number(rows),
                QString::number(values),
                mask,
                female};
    }

    /**
     * A marker reply for the one individual "A1" that names each of two markers twice, the
     * second time in another case or with an accent ("D11S1", "d11s1", "D11S2", "D11Š2"), and
     * types all four (3/5, 4/6, 7/8, 1/2).
     */
    static QStringList markersInOtherSpellings()
    {
        return {QStringLiteral("4"),
                QStringLiteral("11|D11S1"),
                QStringLiteral("11|d11s1"),
                QStringLiteral("11|D11S2"),
                QString::fromUtf8("11|D11\xC5\xA0" "2"),
                QStringLiteral("1"),
                QStringLiteral("A1"),
                QStringLiteral("3"),
                QStringLiteral("5"),
                QStringLiteral("4"),
                QStringLiteral("6"),
                QStringLiteral("7"),
                QStringLiteral("8"),
                QStringLiteral("1"),
                QStringLiteral("2")};
    }
    /** The check's lines for markersInOtherSpellings, "A1" being individual 1. */
    static QString toldMarkersInOtherSpellings()
    {
        return QStringLiteral("marker \"d11s1\" as \"D11S1\"\n")
               + QString::fromUtf8("marker \"D11\xC5\xA0" "2\" as \"D11S2\"\n")
               + QStringLiteral("1: a second typing of marker \"D11S1\" left out\n"
                                "1: a second typing of marker \"D11S2\" left out");
    }
    /** The stored markers and alleles of that individual: name, first and second allele. */
    static QStringList storedTypings(const QSqlDatabase &db, const QString &individual)
    {
        QSqlQuery q(db);
        QStringList found;
        q.prepare(QStringLiteral("SELECT m.MarkerName, a.Allele1, a.Allele2 FROM IndAlleles a "
                                 "JOIN GeneticMarkers m ON m.MarkerID = a.MarkerID WHERE "
                                 "a.IndividualID = ? ORDER BY m.MarkerName"));
        q.addBindValue(individual);
        if (q.exec())
            while (q.next())
                found << QStringLiteral("%1 %2/%3").arg(
                    q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return found;
    }

protected:
    int load(TExternalDllSource &source,
             TPedigree &pedigree,
             int code = 527,
             const TCheckDBPedigree &check = {})
    {
        QString info;
        bool boxSet = true;
        return source.getPedigree(code, pedigree, info, check, boxSet, false);
    }

    int count(const QString &sql) { return scalar(sql).toInt(); }
    int storedIndividuals(const TPedigree &pedigree)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                         .arg(pedigree.DBPedigreeID()));
    }
    int pedigreeRows(const QString &number)
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='%1'").arg(number));
    }
    /** The individual of the external id, or null. */
    static TSymbol *byExternalID(const TPedigree &pedigree, const QString &id)
    {
        return pedigree.getSymbol(pedigree.symbolIndexFromExternalDBID(id));
    }

    QString fLibrary;
    std::optional<TSourceStoreInPlace> fStore;
};
