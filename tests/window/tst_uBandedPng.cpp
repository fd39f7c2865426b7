#include "TFamilyGenerator.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A note in rich text, two lines, so it spans more than one band of eight rows.
const QByteArray kNote = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\b\\f0\\fs24 "
                         "Seen in clinic\\par\\b0 Letter sent\\par}";

/**
 * The bitmap drawing of generated families: names and comments under the symbols, partners,
 * sibships, twins, first cousins who marry, diseases in colours and hatchings with their key, a
 * proband and a consultand with her letter, a free note and one anchored to an individual,
 * and the generations' numerals.
 */
class BandedPng : public ::testing::Test
{
protected:
    BandedPng()
    {
        fFormer = ViewAttributes;
        ViewAttributes = &fSettings;
        fSettings.setShowFirstName(true);
        fSettings.setShowLastName(true);
        fSettings.setShowComment(true);
        fSettings.setConsultandC(true);
        fSettings.setShowRomanNumeralsOnPrintout(true);
        setDrawingOrigin(0, 0);
        resetIndRelsListForTests();
    }
    ~BandedPng() override
    {
        fStructure.reset();
        fObject.FreeObjects();
        resetIndRelsListForTests();
        Manifestations().resetForTests();
        ViewAttributes = fFormer;
    }

    /** The family of the seed, laid out afresh, in place of any before. */
    void build(std::uint32_t seed)
    {
        fStructure.reset();
        fObject.FreeObjects();
        resetIndRelsListForTests();
        Manifestations().resetForTests();
        // Colours and hatchings of three diseases, and their key.
        TManifestations &key = Manifestations();
        key.addManifestation(QStringLiteral("Breast cancer"), 0x3030E0, 1, 501, QString());
        key.addManifestation(QStringLiteral("Bowel cancer"), 0x30A030, 9, 502, QString());
        key.addManifestation(QStringLiteral("Melanoma"), 0x800080, 3, 503, QString());
        key.setStoredPosition(80, 40);
        TPedigree &pedigree = fObject.Pedigree();
        TFamilyPlan plan;
        plan.seed = seed;
        plan.cousinMarriagesInAll = 2;
        plan.identicalTwinPairs = 3;
        const TMemoryFamily family = TFamilyGenerator::generate(plan);
        for (int i = 0; i < family.individualCount(); ++i) {
            const TMemoryFamily::TPerson &person = family.person(i);
            TSymbol *symbol = pedigree.addSymbol();
            symbol->setSex(person.male ? male : female);
            symbol->setFirstName(QStringLiteral("Person%1").arg(i));
            symbol->setLastName(QStringLiteral("Family%1").arg(i % 5));
            if (i % 3 == 0)
                symbol->setComment({QStringLiteral("Note on %1").arg(i)});
            symbol->setMumID(person.mother);
            symbol->setDadID(person.father);
            int index = -1;
            bool changed = false;
            for (int m = 0; m < i % 4 && i % 5 == 0; ++m)
                symbol->addManifestation(m, 0, 0, 0, 0, index, changed, -1);
            if (person.twin >= 0) {
                symbol->setTwinID(person.twin);
                symbol->setPregnancyType(person.identicalTwin ? Identical_Twin : Dizygous_Twin);
                symbol->setPregnancyNum(1 + std::min(i, person.twin));
            }
        }
        for (const TMemoryFamily::TPartnership &couple : family.partnerships()) {
            auto partnership = std::make_unique<TRelationship>();
            partnership->setMum(pedigree.getSymbol(couple.mother));
            partnership->setDad(pedigree.getSymbol(couple.father));
            // Descendants marry only spouses from outside or their first cousins.
            partnership->setConsanguineous(couple.consanguineous
                                           || (couple.mother >= 0 && couple.father >= 0
                                               && family.person(couple.mother).mother >= 0
                                               && family.person(couple.father).mother >= 0));
            for (int i = 0; i < family.individualCount(); ++i)
                if (family.person(i).mother == couple.mother
                    && family.person(i).father == couple.father)
                    partnership->addChild(pedigree.getSymbol(i));
            pedigree.addRelationship(std::move(partnership));
        }
        bool useGraph = false;
        fStructure = TStructuredPedigree::Create(pedigree, false, useGraph, false);

        const int last = pedigree.numSymbols() - 1;
        pedigree.getSymbol(last)->setProbandStatus(proband);
        pedigree.addProband(pedigree.getSymbol(last));
        for (int i = last - 1; i >= 0; --i)
            if (pedigree.getSymbol(i)->sex() == female) {
                pedigree.getSymbol(i)->setProbandStatus(consultand);
                pedigree.addProband(pedigree.getSymbol(i));
                break;
            }

        auto free = std::make_unique<TAnnotation>();
        free->stream() = kNote;
        free->setPX(60);
        free->setPY(45);
        free->copyPosition();
        pedigree.addAnnotation(std::move(free));
        auto anchored = std::make_unique<TAnnotation>();
        anchored->stream() = kNote;
        anchored->setAnchorToSymbol(last / 2);
        anchored->setAnchorXDev(20);
        anchored->setAnchorYDev(-30);
        pedigree.addAnnotation(std::move(anchored));
    }

    QImage whole()
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        QImage bitmap;
        fObject.copyToBitmap(bitmap, measure);
        return bitmap;
    }

    bool writeBanded(const QString &file, QString &error, int bandRows)
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        return fObject.copyToPngFile(file, measure, error, bandRows);
    }

    TViewAttributes fSettings{nullptr};
    TViewAttributes *fFormer = nullptr;
    TPedigreeObject fObject;
    std::unique_ptr<TStructuredPedigree> fStructure;
    QTemporaryDir fFolder;
};

// The first row where two images differ, or -1.
int firstDifferingRow(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return -1;
}

} // namespace

TEST_F(BandedPng, TheFileShowsExactlyTheWholeBitmap)
{
    for (const std::uint32_t seed : {150u, 7u}) {
        SCOPED_TRACE(seed);
        // Each drawing is the first of a family just laid out, as an export's is.
        build(seed);
        const QImage expected = whole();
        // Symbols, lines, texts and the notes' letters: a drawing worth comparing.
        int black = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                black += expected.pixel(x, y) == qRgb(0, 0, 0);
        ASSERT_GT(black, 10000);
        // Bands that split symbols, texts and notes in every way, down to the fewest rows.
        for (const int rows : {64, 32, 8}) {
            SCOPED_TRACE(rows);
            build(seed);
            const QString file = fFolder.filePath(QStringLiteral("family%1.png").arg(rows));
            QString error;
            ASSERT_TRUE(writeBanded(file, error, rows)) << error.toStdString();
            QImage written(file, "PNG");
            ASSERT_EQ(written.size(), expected.size());
            written = written.convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(firstDifferingRow(written, expected), -1);
        }
    }
}

TEST_F(BandedPng, AFileThatCannotBeMadeIsToldAsTheImageWriterTellsItAndNothingIsLeft)
{
    build(150);
    const QString file = fFolder.filePath(QStringLiteral("missing/family.png"));
    QImageWriter writer(file, "PNG");
    ASSERT_FALSE(writer.write(QImage(4, 4, QImage::Format_RGB32)));
    QString error;
    EXPECT_FALSE(writeBanded(file, error, 64));
    EXPECT_EQ(error, file + QStringLiteral(": ") + writer.errorString());
    EXPECT_TRUE(QDir(fFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(BandedPng, AFileWrittenAgainIsReplacedWhole)
{
    build(150);
    const QString file = fFolder.filePath(QStringLiteral("family.png"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10'000'000, 'x'));
    }
    QString error;
    ASSERT_TRUE(writeBanded(file, error, 64)) << error.toStdString();
    EXPECT_LT(QFile(file).size(), 10'000'000);
    EXPECT_EQ(QImage(file, "PNG").size(), whole().size());
    // Only the file itself: no temporary one stays beside it.
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("family.png")});
}

TEST_F(BandedPng, AnEmptyFamilyGivesTheSameBlankPicture)
{
    const QImage expected = whole();
    const QString file = fFolder.filePath(QStringLiteral("empty.png"));
    QString error;
    ASSERT_TRUE(writeBanded(file, error, 32)) << error.toStdString();
    const QImage written = QImage(file, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(firstDifferingRow(written, expected), -1);
}
