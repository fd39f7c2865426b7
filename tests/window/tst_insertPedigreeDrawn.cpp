// A family file inserted into the family on screen ("Insert pedigree", "Append from GEDCOM"): the
// key names each disease once, in memory and stored, and stands clear of the family; the
// proband's arrow stays clear of every text; the people inserted stand apart, their texts clear
// of each other's and of the family's; the same after the family is opened again. The key that
// nobody placed keeps clear of the family after the edits that make it reach further down.
#include "TDrawnLayout.h"
#include "TLineUpFirst.h"
#include "TOrvaneSourceFixture.h"
#include "TRecordingCanvas.h"
#include "TWindowFixture.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "model/TFakeModelForms.h"
#include "model/uDrawingStrings.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

/**
 * Tom and Ada, the proband, with Breast cancer at 42 and Ovarian cancer at 50, and their
 * daughter Eve.
 */
QByteArray baseFamilyFile()
{
    return "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM BASE\r\n"
           "2 _FAMNAME Field\r\n2 _DISEASE Breast cancer\r\n2 _DISEASE Ovarian cancer\r\n"
           "0 @I1@ INDI\r\n1 SEX M\r\n1 NAME Thomas/Fieldington/\r\n1 _ID T-1\r\n"
           "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Adelaide/Fieldington/\r\n1 _ID T-2\r\n"
           "1 _GENSTAT 0C\r\n1 _AFF T 1\r\n2 _AGE 42\r\n1 _AFF T 2\r\n2 _AGE 50\r\n"
           "0 @I3@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Eve/Fieldington/\r\n"
           "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

/** Another couple and their son; the mother has the same diseases, one named in other case. */
QByteArray insertedFamilyFile()
{
    return "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM OTHER\r\n"
           "2 _FAMNAME Stone\r\n2 _DISEASE Breast cancer\r\n2 _DISEASE ovarian cancer\r\n"
           "0 @I1@ INDI\r\n1 SEX M\r\n1 NAME Robert/Stoneleigh/\r\n"
           "0 @I2@ INDI\r\n1 SEX F\r\n1 NAME Beatrice/Stoneleigh/\r\n"
           "1 _AFF T 1\r\n2 _AGE 39\r\n1 _AFF T 2\r\n2 _AGE 61\r\n"
           "0 @I3@ INDI\r\n1 SEX M\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Sam/Stoneleigh/\r\n"
           "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

bool overlap(const TRect &a, const TRect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

QString rectText(const TRect &r)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

} // namespace

/** The window on the stored family "BASE", the family-file source in its insert menu. */
class InsertPedigreeDrawn : public OrvaneSourceTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OrvaneSourceTest::SetUp());
        ASSERT_TRUE(fLibrary.isValid());
        setDrawingOrigin(0, 0);
        Manifestations().setDefColourList(fModule->PedigreeDiseaseTable);
        TPedigree imported;
        ASSERT_EQ(load(421, imported, place(QStringLiteral("base.ged"), baseFamilyFile())), 1);
        fBaseID = imported.DBPedigreeID();
        ASSERT_GE(fBaseID, 0);
        ui().reset();
        fDatabase = fSource.get();
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        fWindow->AddPedigreeSource(std::move(fSource), true);
        fWindow->AddPedigreeSource(std::move(fOrvane), false);
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override
    {
        if (fWindow) {
            family().boxCanvas = nullptr;
            fWindow->FreeObjects();
        }
        fStore.reset();
        fWindow.reset();
        OrvaneSourceTest::TearDown();
    }

    TPedigree &family() { return fWindow->PedigreeObject().Pedigree(); }
    /**
     * The stored family read into the window, as the user opens it; the layout measures texts
     * as the drawing below writes them.
     */
    void open()
    {
        family().boxCanvas = &fMeasure;
        fDatabase->clearPedigreeLock(fBaseID);
        ASSERT_TRUE(fWindow->loadPedigree(QString(), QString(), 601, QStringLiteral("BASE")));
        fWindow->setupAppendMenu();
        ASSERT_EQ(family().DBPedigreeID(), fBaseID);
    }
    /** "Insert pedigree", "Append from GEDCOM", the file chosen. */
    void insertFile(const QString &path)
    {
        QAction *append = nullptr;
        for (QAction *action : fWindow->InsertMenu()->actions())
            if (action->text() == QLatin1String("Append from GEDCOM"))
                append = action;
        ASSERT_NE(append, nullptr);
        ui().answerFile(path);
        append->trigger();
        ASSERT_EQ(fMatch.shown, 1);
    }

    /** The alleles drawn under the symbol, markers shown. */
    static std::vector<TRect> drawnAlleles(const TSymbol &symbol)
    {
        std::vector<TRect> alleles;
        const TIndMarkers &markers = symbol.Markers();
        if (!settings().ShowGeneticMarkers())
            return alleles;
        for (int m = 0; m < markers.numMarkers(); ++m)
            for (int a = 1; a <= 2; ++a)
                if (const TRect r = markers.getMarker(m)->rect(a); r.Right > r.Left)
                    alleles.push_back(r);
        return alleles;
    }
    /** Where the key stands, in memory and as stored, "(x,y)" each. */
    static std::string keyPlace()
    {
        return QStringLiteral("(%1,%2)")
            .arg(Manifestations().posX())
            .arg(Manifestations().posY())
            .toStdString();
    }
    /** Where the key stands from the first individual: the family moves as a whole at opening. */
    TPoint keyFromFirst()
    {
        const TSymbol &first = *family().getSymbol(0);
        return {Manifestations().posX() - first.pX(), Manifestations().posY() - first.pY()};
    }
    std::string storedKeyPlace()
    {
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT manifestationsBoxLeft, manifestationsBoxTop FROM "
                                          "Pedigrees WHERE PedigreeID = %1")
                               .arg(fBaseID)));
        if (!q.next())
            return "no row";
        return QStringLiteral("(%1,%2)")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .toStdString();
    }
    /** The column and row of the individuals from `from` to before `to` (-1: the last). */
    std::string places(int from = 0, int to = -1)
    {
        QStringList out;
        for (int i = from; i < (to < 0 ? family().numSymbols() : to); ++i)
            out << QStringLiteral("%1 at (%2,%3)")
                       .arg(family().getSymbol(i)->FirstName())
                       .arg(family().getSymbol(i)->col())
                       .arg(family().getSymbol(i)->row());
        return out.join(QStringLiteral(", ")).toStdString();
    }
    int rowOf(int idx) { return family().getSymbol(idx)->row(); }
    std::string textsOverTexts()
    {
        TDrawnLayout drawn(family(), 96);
        logOn(TUserDetails::kEditor); // the drawing was made for an editor of its own
        return drawn.textsOverTexts().listed;
    }

    /** The key's diseases by name, as listed. */
    static std::string keyNames()
    {
        QStringList names;
        for (int i = 0; i < Manifestations().numManifestations(); ++i)
            if (Manifestations().getManifestation(i)->isVisible())
                names << Manifestations().getManifestation(i)->description();
        return names.join(QStringLiteral(", ")).toStdString();
    }
    /** The names of the diseases stored for the family, one a row. */
    std::string storedDiseases()
    {
        QStringList names;
        QSqlQuery q(pedigreeDB());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT m.Name FROM PedigreeManifestations p JOIN "
                                          "Manifestations m ON m.ManifestationID = "
                                          "p.ManifestationID WHERE p.PedigreeID = %1 ORDER BY "
                                          "m.Name")
                               .arg(fBaseID)));
        while (q.next())
            names << q.value(0).toString();
        return names.join(QStringLiteral(", ")).toStdString();
    }
    /** Each diagnosis of the family as "first name: disease", the disease as the key names it. */
    std::string diagnoses()
    {
        QStringList result;
        for (int i = 0; i < family().numSymbols(); ++i) {
            const TSymbol &sym = *family().getSymbol(i);
            for (int d = 0; d < sym.numManifestations(); ++d) {
                const TManifestation *disease =
                    Manifestations().getManifestation(sym.getManifestation(d)->ID());
                result << sym.FirstName() + QStringLiteral(": ")
                              + (disease ? disease->description() : QStringLiteral("?"));
            }
        }
        result.sort();
        return result.join(QStringLiteral("; ")).toStdString();
    }

    /**
     * What the family drawn as the window draws it runs into: the key's rectangle over a symbol,
     * a text or a line of the family, and (unless keyOnly) the proband's arrow over a text.
     */
    std::string drawnFaults(bool keyOnly = false)
    {
        TDrawnLayout drawn(family(), 96);
        logOn(TUserDetails::kEditor); // the drawing was made for an editor of its own
        const TManifestations &key = Manifestations();
        const TRect keyRect{key.drawnX0(),
                            key.drawnY0(),
                            key.drawnX0() + key.Width(),
                            key.drawnY0() + key.Height()};
        EXPECT_GT(key.Width(), 0) << "the key is drawn";

        QStringList faults;
        std::vector<TRect> symbols;
        for (int i = 0; i < family().numSymbols(); ++i) {
            const TSymbol &sym = *family().getSymbol(i);
            if (!sym.visible())
                continue;
            symbols.push_back(sym.objectRect());
            if (overlap(keyRect, sym.objectRect()))
                faults << QStringLiteral("key over symbol of ") + sym.FirstName();
            for (const TRect &allele : drawnAlleles(sym))
                if (overlap(keyRect, allele))
                    faults << QStringLiteral("key over the markers of ") + sym.FirstName();
        }
        std::vector<TDrawnText> texts;
        for (const auto &item : family().drawingStrings())
            texts.push_back({item->str(), item->calculatedPosition()});
        for (const TDrawnText &text : texts)
            if (overlap(keyRect, text.rect))
                faults << QStringLiteral("key over text \"%1\"").arg(text.text);
        const TRect keyInside = inflateRect(keyRect, 1, 1);
        for (const TSegment &segment : drawn.segments()) {
            const TRect span = boundsOf({segment.from, segment.to});
            const bool ofTheKey = span.Left >= keyInside.Left && span.Right <= keyInside.Right
                                  && span.Top >= keyInside.Top && span.Bottom <= keyInside.Bottom;
            if (!ofTheKey && entersRect(segment, keyRect))
                faults << QStringLiteral("key over line (%1,%2)-(%3,%4)")
                              .arg(segment.from.X)
                              .arg(segment.from.Y)
                              .arg(segment.to.X)
                              .arg(segment.to.Y);
        }
        // The arrows: polygons of seven points beside a symbol, pointing at the proband, the
        // symbol nearest to the tip.
        for (const TCanvasRecord &record : drawn.canvas().records()) {
            if (keyOnly)
                break;
            if (record.op != TCanvasOp::Polygon || record.points.size() != 7)
                continue;
            const TRect arrow = boundsOf(record.points);
            for (const TDrawnText &text : texts)
                if (overlap(arrow, text.rect))
                    faults << QStringLiteral("arrow %1 over text \"%2\" %3")
                                  .arg(rectText(arrow), text.text, rectText(text.rect));
            const TPoint tip = record.points.front();
            const TSymbol *nearest = nullptr;
            qint64 nearestDistance = 0;
            for (int i = 0; i < family().numSymbols(); ++i) {
                const TSymbol *sym = family().getSymbol(i);
                const qint64 dx = sym->pX() - tip.X;
                const qint64 dy = sym->pY() - tip.Y;
                if (sym->visible() && (!nearest || dx * dx + dy * dy < nearestDistance)) {
                    nearest = sym;
                    nearestDistance = dx * dx + dy * dy;
                }
            }
            if (nearest && nearest->probandStatus() != proband)
                faults << QStringLiteral("arrow %1 nearest to %2, not to the proband")
                              .arg(rectText(arrow), nearest->FirstName());
        }
        return faults.join(QLatin1Char('\n')).toStdString();
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    TLineUpFirst fMatch;
    TScopedInstance<IMatchGenerationsForm> fMatchInPlace{fMatch};
    std::unique_ptr<TPedigreeForm> fWindow;
    TPedigreeDBSource *fDatabase = nullptr;
    int fBaseID = -1;
    TRecordingCanvas fMeasure{TRect{0, 0, 1000, 1000}, 96};
};

TEST_F(InsertPedigreeDrawn, theKeyNamesEachDiseaseOnceAndStandsClearOfTheFamilyAndTheArrow)
{
    const std::string before = keyNames();
    ASSERT_EQ(before, "Breast cancer, Ovarian cancer");
    EXPECT_EQ(drawnFaults(), "") << "as opened";

    insertFile(place(QStringLiteral("inserted.ged"), insertedFamilyFile()));
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().instruction.toStdString();
    ASSERT_EQ(family().numSymbols(), 6);
    const std::string expectedDiagnoses = "Adelaide: Breast cancer; Adelaide: Ovarian cancer; "
                                          "Beatrice: Breast cancer; Beatrice: Ovarian cancer";
    EXPECT_EQ(keyNames(), before);
    EXPECT_EQ(diagnoses(), expectedDiagnoses);
    EXPECT_EQ(storedDiseases(), before);
    EXPECT_EQ(drawnFaults(), "") << "after the insert";
    EXPECT_EQ(textsOverTexts(), "") << "after the insert";

    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(family().numSymbols(), 6);
    EXPECT_EQ(keyNames(), before);
    EXPECT_EQ(diagnoses(), expectedDiagnoses);
    EXPECT_EQ(drawnFaults(), "") << "opened again";
    EXPECT_EQ(textsOverTexts(), "") << "opened again";
}

// Beatrice, inserted, brings a positive mammogram and a CA125 of 35.5 with a detail, and Sam a
// negative mammogram received: the window draws their results at once, as it draws them when
// the family is opened again.
TEST_F(InsertPedigreeDrawn, theInsertedPeoplesTestResultsAreDrawnAtOnceAsWhenOpenedAgain)
{
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (9701, 'Breast MRI', 1), "
                        "(9702, 'CA125', 2)"));
    const struct TShownAgain
    {
        bool shown = settings().showTestResults();
        ~TShownAgain() { settings().setShowTestResults(shown); }
    } putBack;
    settings().setShowTestResults(true);
    QByteArray file = insertedFamilyFile();
    file.replace("1 NAME Beatrice/Stoneleigh/\r\n",
                 "1 NAME Beatrice/Stoneleigh/\r\n1 _CLASS 1 1\r\n"
                 "2 _TEST Breast MRI\r\n3 _TESTKIND 1\r\n3 _TESTRESULT 1.000\r\n"
                 "2 _TEST CA125\r\n3 _TESTKIND 2\r\n3 _TESTRESULT 35.500\r\n"
                 "3 _TESTDETAIL raised\r\n");
    file.replace("1 NAME Sam/Stoneleigh/\r\n",
                 "1 NAME Sam/Stoneleigh/\r\n1 _CLASS 1 1\r\n"
                 "2 _TEST Breast MRI\r\n3 _TESTKIND 1\r\n3 _TESTRECEIVED 2 MAR 2024\r\n"
                 "3 _TESTRESULT 0.000\r\n");
    const auto drawnTexts = [this] {
        TDrawnLayout drawn(family(), 96);
        logOn(TUserDetails::kEditor); // the drawing was made for an editor of its own
        QStringList texts;
        for (const TDrawnText &text : drawn.texts())
            texts << text.text;
        texts.sort();
        return texts;
    };

    insertFile(place(QStringLiteral("tested.ged"), file));
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().instruction.toStdString();
    ASSERT_EQ(family().numSymbols(), 6);
    const QStringList inserted = drawnTexts();
    for (const char *result : {"Breast MRI +ve", "CA125 35.5", "raised", "Breast MRI -ve"})
        EXPECT_TRUE(inserted.contains(QLatin1String(result)))
            << result << " in " << inserted.join(QStringLiteral(" | ")).toStdString();

    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(drawnTexts(), inserted) << "opened again";
}

// The family is opened again, so it keeps the places it was stored with, and Adelaide was
// moved by hand. A file without places is inserted: its couple and their son stand beside the
// family, in two rows, their surnames clear of each other's and of the family's, and nobody of
// the family moves. The same when the family is opened again.
TEST_F(InsertPedigreeDrawn, aFileWithoutPlacesJoinsAFamilyThatKeepsItsPlacesWithEveryTextClear)
{
    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(family().PositionsSetOnInput());
    TSymbol &adelaide = *family().getSymbol(1);
    ASSERT_EQ(adelaide.FirstName(), QStringLiteral("Adelaide"));
    adelaide.setCol(adelaide.col() + 4);
    adelaide.setAnchorXDev(4);
    pedigreeWriter().saveIndDetail(setSymInfo{siPx, siPy, siAnchors}, adelaide, family());
    const std::string familyPlaces = places();

    insertFile(place(QStringLiteral("inserted.ged"), insertedFamilyFile()));
    ASSERT_EQ(family().numSymbols(), 6);
    EXPECT_EQ(places(0, 3), familyPlaces);
    EXPECT_EQ(rowOf(3), rowOf(4)) << "Robert and Beatrice side by side";
    EXPECT_GT(rowOf(5), rowOf(3)) << "Sam below his parents";
    const std::string after = places();
    EXPECT_EQ(textsOverTexts(), "");
    EXPECT_EQ(drawnFaults(), "");

    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(places(), after);
    EXPECT_EQ(textsOverTexts(), "") << "opened again";
}

// ---- the key after edits ----

class KeyClearOfEdits;

namespace {

/** A comment of the given number of lines. */
QStringList commentLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Seen at the clinic, visit %1").arg(i);
    return lines;
}

/** An edit made in the window after the family was opened with the key below it. */
struct TKeyEdit
{
    const char *name;
    /** Made before the key's place is taken. */
    std::function<void(KeyClearOfEdits &)> before;
    std::function<void(KeyClearOfEdits &)> edit;
    bool stepOfUndo;
    /** Undo puts the key back where it stood: the step left nobody under it. */
    bool undoPutsKeyBack;
};

} // namespace

/** The stored family opened with its key nobody placed, comments typed for Ada hidden. */
class KeyClearOfEdits : public InsertPedigreeDrawn, public testing::WithParamInterface<TKeyEdit>
{
public:
    static constexpr int kAda = 1;
    static constexpr int kEve = 2;

    void select(int idx)
    {
        family().clearSelections();
        family().selectSymbol(idx, false);
    }
    /** The comment typed into the individual data form, which stores it. */
    void typeComment(int idx, int lines)
    {
        fForms.editIndividual = [this, lines](TSymbol &symbol) {
            symbol.setComment(commentLines(lines));
            pedigreeWriter().saveIndDetail(setSymInfo{siComment}, symbol, family());
        };
        select(idx);
        fWindow->IndEditActionExecute();
        fForms.editIndividual = nullptr;
        family().clearSelections();
    }
    /** Ada's comment reaches down past the line over her daughter once it is shown. */
    void showAdasLongComment()
    {
        typeComment(kAda, 8);
        settings().setShowComment(true);
    }
    /**
     * The key, nobody's placing, stored a few pixels below the lowest text or symbol of the
     * family: one line more under a symbol above it reaches it.
     */
    void keyJustBelowTheFamily()
    {
        TDrawnLayout drawn(family(), 96);
        logOn(TUserDetails::kEditor); // the drawing was made for an editor of its own
        int lowest = 0;
        for (int i = 0; i < family().numSymbols(); ++i)
            lowest = std::max(lowest, family().getSymbol(i)->objectRect().Bottom);
        for (const auto &item : family().drawingStrings())
            lowest = std::max(lowest, item->calculatedPosition().Bottom);
        for (int i = 0; i < family().numSymbols(); ++i)
            for (const TRect &allele : drawnAlleles(*family().getSymbol(i)))
                lowest = std::max(lowest, allele.Bottom);
        TManifestations &key = Manifestations();
        key.setStoredPosition(key.posX(), key.posY() + lowest + 3 - key.drawnY0());
        fDatabase->saveManifestationsPos(key, family());
    }
    /**
     * Eve typed for a few markers of chromosome 1, shown under her symbol (not stored); the names
     * not shown, so that nothing is written below her markers.
     */
    void typeEvesMarkers(int count)
    {
        settings().setShowFirstName(false);
        settings().setShowLastName(false);
        TSymbol &eve = *family().getSymbol(kEve);
        family().CurrentMarkers().clear();
        for (int m = 1; m <= count; ++m) {
            const QString name = QStringLiteral("D1S%1").arg(100 + m);
            family().CurrentMarkers() << name;
            eve.Markers().AddMarker(
                name, QStringLiteral("1"), m, 0, 0, m + 1, 0, 0, 0, 0, 0, 0, 0, 0, m, true);
        }
        settings().setShowGeneticMarkers(true);
    }
    /**
     * Eve's birth date and age, stored: alive, the year of her birth under her initials; dead,
     * her age as well.
     */
    void storeEvesBirthUnderInitials()
    {
        TSymbol &eve = *family().getSymbol(kEve);
        ASSERT_EQ(eve.IndState(), Alive);
        eve.DOB().setAsDateTime(QDate(1961, 3, 14));
        eve.setAge(textToAgeCode(QStringLiteral("58")));
        pedigreeWriter().saveIndDetail(setSymInfo{siDOB, siAge}, eve, family());
        settings().setShowInitials(true);
    }
    /**
     * The upper right mark meaning ovarian cancer, with Eve's age of onset for it stored: the
     * mark, once given, writes the diagnosis and the age under her symbol.
     */
    void evesOnsetForTheUpperRightMark()
    {
        settings().setShowDiagAge(true);
        settings().setUseSymbolAssociations(true);
        globalSymbolMeanings()[qUR] = QStringLiteral("Ovarian cancer");
        symbolAnalysisTags()[qUR] = 5;
        family().getSymbol(kEve)->setSymbolDiagnoses(
            qUR, TSymDiagnosis{0, textToAgeCode(QStringLiteral("44")), 0, false, false});
    }
    /** The disease clicked in the manifestations panel, its age given in the details form. */
    void addDiagnosis(int idx, const QString &disease)
    {
        fWindow->setManifestationsPanel();
        const int item = int(fWindow->manifestationsPanelCaptions().indexOf(disease));
        ASSERT_GT(item, 0) << disease.toStdString() << " is in the panel";
        fForms.fillDiagnosis = [](TManifestationStatuses &statuses) {
            statuses.setAgeDiagnosed(1, textToAgeCode(QStringLiteral("31")));
        };
        select(idx);
        fWindow->diagnosisItem(item, Qt::NoModifier);
        fForms.fillDiagnosis = nullptr;
        family().clearSelections();
    }
    /** The health number typed into the additional edit form. */
    void typeHealthNumber(int idx, const QString &number)
    {
        fAdditional.type = [number](TSymbol &symbol) { symbol.setHealthNum(number); };
        select(idx);
        fWindow->AddActionExecute();
        fAdditional.type = nullptr;
        family().clearSelections();
    }
    /** The comment stored for the individual with the information hidden, as a session left it. */
    void storeHiddenComment(int idx, int lines)
    {
        TSymbol &symbol = *family().getSymbol(idx);
        symbol.setComment(commentLines(lines));
        symbol.setHideInfo(true);
        pedigreeWriter().saveIndDetail(setSymInfo{siComment, siHideInfo}, symbol, family());
    }
    /** The key over a symbol, a text or a line of the family. */
    std::string keyFaults() { return drawnFaults(true); }
    TFakeModelForms fForms;
    TPedigreeForm &window() { return *fWindow; }

protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InsertPedigreeDrawn::SetUp());
        fShowComment = settings().showComment();
        fShowDiagAge = settings().showDiagAge();
        fShowHealthNum = settings().showHealthNum();
        fShowMarkers = settings().ShowGeneticMarkers();
        fShowInitials = settings().ShowInitials();
        fShowFirstName = settings().showFirstName();
        fShowLastName = settings().showLastName();
        fSymbolAssociations = settings().UseSymbolAssociations();
        fMeanings = globalSymbolMeanings();
        fTags = symbolAnalysisTags();
        settings().setShowComment(false);
    }
    void TearDown() override
    {
        settings().setShowComment(fShowComment);
        settings().setShowDiagAge(fShowDiagAge);
        settings().setShowHealthNum(fShowHealthNum);
        settings().setShowGeneticMarkers(fShowMarkers);
        settings().setShowInitials(fShowInitials);
        settings().setShowFirstName(fShowFirstName);
        settings().setShowLastName(fShowLastName);
        settings().setUseSymbolAssociations(fSymbolAssociations);
        globalSymbolMeanings() = fMeanings;
        symbolAnalysisTags() = fTags;
        InsertPedigreeDrawn::TearDown();
    }

private:
    /** The additional edit form, typing into the individual and answering OK. */
    struct TTypingAdditionalForm final : IAdditionalEditForm
    {
        int showAdditionalEdit(TSymbol &symbol, bool) override
        {
            if (type)
                type(symbol);
            return mrOk;
        }
        std::function<void(TSymbol &)> type;
    };

    bool fShowComment = false;
    bool fShowDiagAge = false;
    bool fShowHealthNum = false;
    bool fShowMarkers = false;
    bool fShowInitials = false;
    bool fShowFirstName = true;
    bool fShowLastName = true;
    bool fSymbolAssociations = false;
    TSymbolMeanings fMeanings{};
    std::array<int, enumCount<eSymbolTypes>> fTags{};
    TTypingAdditionalForm fAdditional;
    TScopedInstance<IAdditionalEditForm> fAdditionalInPlace{fAdditional};
};

// The family reaches further down after the edit: the key moves below it, stored with the
// edit, and goes back with its step of Undo where the step leaves nobody under it. Opened
// again, the key stands where it was stored, clear of the family.
TEST_P(KeyClearOfEdits, aKeyNobodyPlacedMovesBelowTheFamilyStoredAndUndoneWithTheEdit)
{
    const TKeyEdit &edit = GetParam();
    if (edit.before)
        edit.before(*this);
    ASSERT_EQ(keyFaults(), "") << "before the edit";
    const std::string placed = keyPlace();
    TUndoRedoManager &history = *undoManager();
    const int steps = history.CanUndo();

    edit.edit(*this);
    EXPECT_EQ(keyFaults(), "") << "after the edit";
    EXPECT_NE(keyPlace(), placed);
    EXPECT_EQ(Manifestations().anchorToSymbol(), -1);
    EXPECT_EQ(storedKeyPlace(), keyPlace());
    ASSERT_EQ(history.CanUndo(), steps + (edit.stepOfUndo ? 1 : 0));

    if (edit.stepOfUndo) {
        window().UndoActionExecute();
        if (edit.undoPutsKeyBack) {
            EXPECT_EQ(keyPlace(), placed) << "undone";
        }
        EXPECT_EQ(keyFaults(), "") << "undone";
        EXPECT_EQ(storedKeyPlace(), keyPlace()) << "undone";
    }

    const TPoint shown = keyFromFirst();
    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    // The family moved to the margin at opening by whole columns, the key by their pixels.
    EXPECT_NEAR(keyFromFirst().X, shown.X, 1) << "opened again";
    EXPECT_NEAR(keyFromFirst().Y, shown.Y, 1) << "opened again";
    EXPECT_EQ(keyFaults(), "") << "opened again";
}

INSTANTIATE_TEST_SUITE_P(
    Edits,
    KeyClearOfEdits,
    testing::Values(TKeyEdit{"F4AfterAdasCommentWasShown",
                             [](KeyClearOfEdits &t) { t.showAdasLongComment(); },
                             [](KeyClearOfEdits &t) { t.window().SetPositionsActionExecute(); },
                             true,
                             true},
                    TKeyEdit{"layoutAgainAfterAdasCommentWasShown",
                             [](KeyClearOfEdits &t) { t.showAdasLongComment(); },
                             [](KeyClearOfEdits &t) { t.window().actResetPlainExecute(); },
                             true,
                             true},
                    TKeyEdit{"evesCommentTypedWhileShown",
                             [](KeyClearOfEdits &) { settings().setShowComment(true); },
                             [](KeyClearOfEdits &t) { t.typeComment(KeyClearOfEdits::kEve, 5); },
                             false,
                             false},
                    TKeyEdit{"aPartnerAndSonAddedToEve",
                             nullptr,
                             [](KeyClearOfEdits &t) {
                                 t.select(KeyClearOfEdits::kEve);
                                 t.window().AddSonActionExecute(Qt::NoModifier);
                                 ASSERT_EQ(t.window().PedigreeObject().Pedigree().numSymbols(), 5);
                             },
                             true,
                             false},
                    TKeyEdit{"aDiagnosisOfEveFromTheManifestationsPanel",
                             [](KeyClearOfEdits &t) {
                                 settings().setShowDiagAge(true);
                                 t.keyJustBelowTheFamily();
                             },
                             [](KeyClearOfEdits &t) {
                                 t.addDiagnosis(KeyClearOfEdits::kEve,
                                                QStringLiteral("Breast cancer"));
                                 ASSERT_EQ(t.window()
                                               .PedigreeObject()
                                               .Pedigree()
                                               .getSymbol(KeyClearOfEdits::kEve)
                                               ->numManifestations(),
                                           1);
                             },
                             false,
                             false},
                    TKeyEdit{"adasCommentTypedAboveEvesMarkers",
                             [](KeyClearOfEdits &t) {
                                 settings().setShowComment(true);
                                 t.typeEvesMarkers(6);
                                 t.keyJustBelowTheFamily();
                             },
                             [](KeyClearOfEdits &t) { t.typeComment(KeyClearOfEdits::kAda, 8); },
                             true,
                             false},
                    TKeyEdit{"theUpperRightMarkForEvesOnsetFromTheSymbolsPanel",
                             [](KeyClearOfEdits &t) {
                                 t.evesOnsetForTheUpperRightMark();
                                 t.keyJustBelowTheFamily();
                             },
                             [](KeyClearOfEdits &t) {
                                 t.select(KeyClearOfEdits::kEve);
                                 t.window().SymbolsClick(4);
                                 ASSERT_TRUE(t.window()
                                                 .PedigreeObject()
                                                 .Pedigree()
                                                 .getSymbol(KeyClearOfEdits::kEve)
                                                 ->SymbolSet()
                                                 .contains(qUR));
                             },
                             false,
                             false},
                    TKeyEdit{"eveDeadWithHerInitialsShown",
                             [](KeyClearOfEdits &t) {
                                 t.storeEvesBirthUnderInitials();
                                 t.keyJustBelowTheFamily();
                             },
                             [](KeyClearOfEdits &t) {
                                 t.select(KeyClearOfEdits::kEve);
                                 t.window().AliveDeadActionExecute();
                                 ASSERT_EQ(t.window()
                                               .PedigreeObject()
                                               .Pedigree()
                                               .getSymbol(KeyClearOfEdits::kEve)
                                               ->IndState(),
                                           Deceased);
                             },
                             false,
                             false},
                    TKeyEdit{"evesHealthNumberInTheAdditionalEditForm",
                             [](KeyClearOfEdits &t) {
                                 settings().setShowHealthNum(true);
                                 t.keyJustBelowTheFamily();
                             },
                             [](KeyClearOfEdits &t) {
                                 t.typeHealthNumber(KeyClearOfEdits::kEve,
                                                    QStringLiteral("9434765919"));
                             },
                             false,
                             false},
                    TKeyEdit{"evesInformationUnhidden",
                             [](KeyClearOfEdits &t) {
                                 t.storeHiddenComment(KeyClearOfEdits::kEve, 5);
                                 settings().setShowComment(true);
                             },
                             [](KeyClearOfEdits &t) {
                                 t.select(KeyClearOfEdits::kEve);
                                 t.window().UnhideInfoActionExecute();
                             },
                             false,
                             false},
                    TKeyEdit{"evesInformationShownByHideOrShow",
                             [](KeyClearOfEdits &t) {
                                 t.storeHiddenComment(KeyClearOfEdits::kEve, 5);
                                 settings().setShowComment(true);
                             },
                             [](KeyClearOfEdits &t) {
                                 t.select(KeyClearOfEdits::kEve);
                                 t.window().HideInfoActionExecute();
                             },
                             false,
                             false}),
    [](const auto &info) { return std::string(info.param.name); });

// A key the user placed (moved, and so anchored to the nearest individual) stays where the user
// put it after F4, however the family moved under it.
TEST_F(KeyClearOfEdits, aKeyTheUserPlacedStaysAnchoredAfterF4)
{
    TManifestations &key = Manifestations();
    key.setAnchorToSymbol(0);
    key.setAnchorXDev(0);
    key.setAnchorYDev(120);
    fDatabase->saveManifestationsPos(key, family());
    showAdasLongComment();

    window().SetPositionsActionExecute();
    EXPECT_EQ(key.anchorToSymbol(), 0);
    EXPECT_EQ(key.anchorXDev(), 0);
    EXPECT_EQ(key.anchorYDev(), 120);
    fWindow->FreeObjects();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(key.anchorToSymbol(), 0) << "opened again";
    EXPECT_EQ(key.anchorYDev(), 120) << "opened again";
}
