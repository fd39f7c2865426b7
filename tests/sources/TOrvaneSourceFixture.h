#pragma once

// The source of GEDCOM and family files over the SQLite pedigree database of a new
// installation, with settings files on disk, the pedigree writer in place and a folder of
// family files; the family file of three written in the dialect.

#include "TSQLiteSource.h"
#include "TSourceStoreInPlace.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uManifestationStatus.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uOrvaneSource.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <optional>

namespace orvanefixture {

/** A family of three in the dialect: father, mother with breast cancer at 42, daughter. */
inline QByteArray familyFile(const QString &number, const QByteArray &individualsExtra = {})
{
    return "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM " + number.toUtf8()
           + "\r\n2 _FAMNAME Field\r\n2 _DISEASE Breast cancer\r\n2 _COLOUR 255\r\n"
             "0 @I1@ INDI\r\n1 SEX M\r\n1 NAME Tom/Field/\r\n"
             "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Ada/Field/\r\n1 _AFF T 1\r\n2 _AGE 42\r\n"
             "0 @I3@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Eve/Field/\r\n"
           + individualsExtra
           + "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

/** Stands in for the window when a family is appended, for its lifetime. */
class TAppendRecorder final : public IPedigreeAppendHost
{
public:
    TAppendRecorder()
        : fInPlace(*this)
    {}
    TAppendRecorder(const TAppendRecorder &) = delete;
    TAppendRecorder &operator=(const TAppendRecorder &) = delete;

    void appendPedigree(TPedigree &basePedigree, TPedigree &appended) override
    {
        basePedigree.appendPedigree(appended);
        ++appends;
    }
    void pedigreeAppended() override { ++told; }
    int appends = 0;
    int told = 0;

private:
    TScopedInstance<IPedigreeAppendHost> fInPlace;
};

} // namespace orvanefixture

using orvanefixture::familyFile;
using orvanefixture::TAppendRecorder;

class OrvaneSourceTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fStore.emplace(fDir, *fSource, *fModule);
        fFiles = &fStore->files;
        ui().reset();
        fFolder = fDir.filePath(QStringLiteral("families"));
        ASSERT_TRUE(QDir().mkpath(fFolder));
        ASSERT_TRUE(QDir().mkpath(folders::perUserDataFolder()));
        TPedigreeDBSource *database = fSource.get();
        fOrvane = std::make_unique<TOrvaneSource>(
            &fOwner, [database] { return database; }, orvane::TWaitDialog(),
            orvane::TOrvaneProgram::TTiming{10, 3});
    }
    void TearDown() override
    {
        EXPECT_EQ(ui().pending(), 0u) << "answers left unused";
        fOrvane.reset();
        fStore.reset();
        TSQLiteSourceTest::TearDown();
    }

    QString place(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(fFolder).filePath(name);
        writeFile(path, bytes);
        return path;
    }
    int load(int code, TPedigree &pedigree, QString info = QString(), bool appending = false)
    {
        bool boxSet = true;
        return fOrvane->getPedigree(code, pedigree, info, {}, boxSet, appending);
    }
    /** A family file of the folder read by its number. */
    int loadNumbered(int code, const QString &number)
    {
        TPedigree pedigree;
        pedigree.setPedigreeNumber(number);
        return load(code, pedigree, fFolder + QLatin1Char('/'));
    }
    /** The source's append actions for the family, which becomes their base. */
    QList<QAction *> appendActions(TPedigree &open)
    {
        int offered = 0;
        QList<QAction *> actions;
        fOrvane->getMenuActions(&open, offered, actions);
        EXPECT_EQ(offered, actions.size());
        return actions;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    int pedigreeRows(const QString &number)
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='%1'").arg(number));
    }
    int storedIndividuals(const TPedigree &pedigree)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                         .arg(pedigree.DBPedigreeID()));
    }
    int allRows()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Pedigrees"))
               + count(QStringLiteral("SELECT COUNT(*) FROM Individuals"))
               + count(QStringLiteral("SELECT COUNT(*) FROM IndividualManifestations"))
               + count(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers"))
               + count(QStringLiteral("SELECT COUNT(*) FROM IndAlleles"));
    }
    /** The key's name of the individual's first diagnosis. */
    static QString firstDiagnosis(const TSymbol &sym)
    {
        if (sym.numManifestations() < 1)
            return {};
        const TManifestation *disease =
            Manifestations().getManifestation(sym.getManifestation(0)->ID());
        return disease ? disease->description() : QString();
    }
    QStringList batchLog() const
    {
        QFile file(batchLogFileName());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString fFolder;
    std::optional<TSourceStoreInPlace> fStore;
    TSettingsFiles *fFiles = nullptr;
    std::unique_ptr<TOrvaneSource> fOrvane;
};

