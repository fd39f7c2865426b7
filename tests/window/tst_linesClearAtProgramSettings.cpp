// Families stored in the embedded database and opened in the pedigree window at the program's
// own drawing settings (96 pixels an inch, dates and test results shown): as first laid out,
// as read back, and after "Adjust symbol positions" (F4), no line runs through a symbol or a
// text, and every line lies inside the drawing's extent. An ordinary family built through the
// window's edit path keeps its lines off its texts after every edit that grows them.
#include "TDrawnLayout.h"
#include "TEditingInDatabase.h"
#include "TLineTableFamilies.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "model/TFakeModelForms.h"
#include "model/uDrawingStrings.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QDate>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

class LinesClearAtProgramSettings : public EditingInDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditingInDatabase::SetUp());
        ASSERT_TRUE(fLibrary.isValid());
        // The settings a first run of the program has, on a screen of 96 pixels an inch.
        ASSERT_EQ(fSettings.pixelsPerInch(), 96);
        fSettings.setShowDOB(true);
        fSettings.setShowDOD(true);
        fSettings.setShowTestResults(true);
    }
    void TearDown() override
    {
        if (fWindow) {
            pedigree().boxCanvas = nullptr;
            window().FreeObjects();
        }
        fWindow.reset();
        EditingInDatabase::TearDown();
    }

    TPedigreeDBSource &source()
    {
        return fSource ? *fSource : *dynamic_cast<TPedigreeDBSource *>(fSources.front().get());
    }
    TPedigreeObject &window() { return fWindow->PedigreeObject(); }
    TPedigree &pedigree() { return window().Pedigree(); }

    /**
     * Stores the family under the number as a new family, none of its people placed (ids a
     * generated family was given are forgotten first).
     */
    void store(TPedigree &built, const QString &number)
    {
        for (int i = 0; i < built.numSymbols(); ++i)
            built.getSymbol(i)->clearDBIDs();
        built.setPedigreeNumber(number);
        ASSERT_EQ(source().createPedigreeInDB(built, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(source().savePedigree(built, false));
        source().clearPedigreeLock(built.DBPedigreeID());
        source().setBasePedigree(nullptr);
    }
    /**
     * The stored family opened in the window, as a user opens it: laid out automatically the
     * first time, from its stored places after. A window already open is closed first.
     */
    void open(const QString &number)
    {
        if (fWindow) {
            pedigree().boxCanvas = nullptr;
            window().FreeObjects();
        } else {
            fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        }
        undoManager()->startAgain();
        if (fSource)
            fSources.push_back(std::move(fSource));
        // The layout measures the texts as the drawing writes them.
        pedigree().boxCanvas = &fMeasure;
        QString info = number;
        bool boxSet = false;
        ASSERT_EQ(window().loadPedigree(QString(), -1, 601, info, QString(), fSources, 0, boxSet),
                  0);
        ASSERT_GT(pedigree().numSymbols(), 0);
    }

    /**
     * The family drawn as the window draws it: every line through a symbol or a text, every two
     * lines along each other, every text over another, every test result whose lines stand
     * apart, and every end of a line and every text outside the drawing's extent; empty when
     * there is none.
     */
    std::string faults()
    {
        pedigree().clearSelections(); // no selection outline in the drawing
        // The extent as the window and the exports measure it, before they draw.
        int left = 0, top = 0, right = 0, bottom = 0;
        {
            TRecordingCanvas measure{
                TRect{0, 0, 1000000, 1000000}, fSettings.pixelsPerInch(), TTextMetrics::Fonts};
            pedigree().getDimensions(measure, left, top, right, bottom);
        }
        TDrawnLayout drawn(pedigree(), fSettings.pixelsPerInch(), TTextMetrics::Fonts);
        logOn(TUserDetails::kEditor); // the drawing logs its own editor off
        std::string found = drawn.linesThroughSymbolsAndTexts().listed;
        // Pieces of two lines along each other for more than a symbol's width read as one.
        int symbolWidth = 0;
        for (int i = 0; i < pedigree().numSymbols() && symbolWidth == 0; ++i)
            if (pedigree().getSymbol(i)->visible())
                symbolWidth = pedigree().getSymbol(i)->objectRect().width();
        const std::string along =
            drawn.linesAlongLines(fSettings.relLineWidth(), symbolWidth).listed;
        if (!along.empty())
            found += along + "\n";
        found += drawn.textsOverTexts().listed;
        // A result is read whole: its lines (the result, broken where it is wide, then its
        // description) stand one under the other as written, wherever they moved.
        const auto &written = pedigree().drawingStrings();
        for (int s = 0; s < pedigree().numSymbols(); ++s) {
            std::vector<const TDrawingString *> lines;
            for (const auto &text : written)
                if (text->symbolID() == s && text->itemID() == iiTests)
                    lines.push_back(text.get());
            std::size_t next = 0;
            for (const auto &result : pedigree().getSymbol(s)->testResults()) {
                QString wanted = result->ttResultOutput;
                if (result->ttAddDescription)
                    wanted += QLatin1Char(' ') + result->ttDetail;
                wanted = wanted.simplified();
                const std::size_t first = next;
                QString read;
                while (next < lines.size() && read.size() < wanted.size())
                    read = (read + QLatin1Char(' ') + lines[next++]->str()).simplified();
                for (std::size_t i = first + 1; i < next; ++i)
                    if (lines[i]->position().X != lines[i - 1]->position().X
                        || lines[i]->position().Y <= lines[i - 1]->position().Y)
                        found += "result line \"" + lines[i]->str().toStdString()
                                 + "\" apart from \"" + lines[i - 1]->str().toStdString() + "\"\n";
            }
        }
        for (const TDrawnText &text : drawn.texts())
            if (text.rect.Left < left || text.rect.Right > right || text.rect.Top < top
                || text.rect.Bottom > bottom)
                found += "text \"" + text.text.toStdString() + "\" outside the extent\n";
        int outside = 0;
        for (int r = 0; r < pedigree().numRelationships(); ++r)
            for (int i = 0; i < pedigree().getRelationship(r)->numLines(); ++i) {
                const TLine &line = *pedigree().getRelationship(r)->getLine(i);
                for (const TPoint &at : {line.start(), line.finish()})
                    if ((at.X < left || at.X > right || at.Y < top || at.Y > bottom)
                        && ++outside <= 5)
                        found += "line end (" + std::to_string(at.X) + "," + std::to_string(at.Y)
                                 + ") outside the extent\n";
            }
        return found;
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    std::unique_ptr<TPedigreeForm> fWindow;
    // Measured as the window measures: with the fonts it draws with.
    TRecordingCanvas fMeasure{TRect{0, 0, 1000, 1000}, 96, TTextMetrics::Fonts};
};

// ---- the check ----

// The check reads a text where the program writes it in its fonts: a line just right of a name of
// narrow letters is clear of it, though boxes of a fixed width a letter reach over it; a line
// through the letters, and one through the symbol, run through them.
TEST_F(LinesClearAtProgramSettings, theCheckFindsALineThroughTheLettersAndNoneBesideThem)
{
    {
        TPedigree built;
        built.addSymbol()->setSex(female);
        ASSERT_NO_FATAL_FAILURE(store(built, QStringLiteral("CHECK")));
        built.FreeObjects();
    }
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("CHECK")));
    const QString narrow = QStringLiteral("Illi Illi");
    // The name's width as a picture of the drawing writes it.
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 pixels an inch
    image.setDotsPerMeterY(3780);
    TPainterCanvas onImage(&image);
    onImage.setFont(fSettings.textFont());
    const TSize written = onImage.textExtent(narrow);
    ASSERT_GT(written.cx, 0);
    const TSymbol &symbol = *pedigree().getSymbol(0);
    const TPoint at{symbol.pX() + 200, symbol.pY()};
    const std::string name = "through text \"Illi Illi\"";
    const std::string person = "through symbol 0";

    struct TCase
    {
        const char *what;
        TSegment line;
        bool throughTheName;
        bool throughThePerson;
    };
    const TCase cases[] = {
        {"beside the name",
         {{at.X + written.cx + 3, at.Y - 10}, {at.X + written.cx + 3, at.Y + 40}},
         false,
         false},
        {"through the name",
         {{at.X + written.cx / 2, at.Y - 10}, {at.X + written.cx / 2, at.Y + 40}},
         true,
         false},
        {"through the person",
         {{symbol.pX() - 40, symbol.pY()}, {symbol.pX() + 40, symbol.pY()}},
         false,
         true},
    };
    for (const TTextMetrics metrics : {TTextMetrics::Fonts, TTextMetrics::Fixed}) {
        const bool fonts = metrics == TTextMetrics::Fonts;
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fonts ? ", with the fonts" : ", fixed boxes"));
            TDrawnLayout drawn(pedigree(), fSettings.pixelsPerInch(), metrics);
            logOn(TUserDetails::kEditor);
            TRecordingCanvas &canvas = drawn.canvas();
            canvas.setFont(fSettings.textFont());
            canvas.setTextAlign(taLeft | taTop);
            canvas.textOut(at.X, at.Y, narrow);
            canvas.moveTo(c.line.from.X, c.line.from.Y);
            canvas.lineTo(c.line.to.X, c.line.to.Y);
            const std::string listed = drawn.linesThroughSymbolsAndTexts().listed;
            // Boxes of a fixed width a letter make the name wider than it is written.
            const bool throughTheName = c.throughTheName || (!fonts && !c.throughThePerson);
            EXPECT_EQ(listed.find(name) != std::string::npos, throughTheName) << listed;
            EXPECT_EQ(listed.find(person) != std::string::npos, c.throughThePerson) << listed;
        }
    }
}

// ---- the line test's families ----

struct TTableCase
{
    std::string name;
    std::function<void(TPedigree &)> build;

    friend void PrintTo(const TTableCase &family, std::ostream *out) { *out << family.name; }
};

std::vector<TTableCase> tableCases()
{
    std::vector<TTableCase> cases;
    for (const TClearCase &one : lineTableFamilies())
        cases.push_back({one.name, one.build});
    for (const TDistantCase &one : distantRelativesFamilies())
        cases.push_back({one.name, one.build});
    return cases;
}

class LineTableAtProgramSettings : public LinesClearAtProgramSettings,
                                   public ::testing::WithParamInterface<TTableCase>
{
};

// Each family of the line test, stored and opened, then read back, then spaced by F4.
TEST_P(LineTableAtProgramSettings, noLineThroughASymbolOrATextWhenOpenedReadBackAndAfterF4)
{
    {
        TPedigree built;
        GetParam().build(built);
        ASSERT_NO_FATAL_FAILURE(store(built, QStringLiteral("LINES")));
        built.FreeObjects();
    }
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("LINES")));
    EXPECT_EQ(faults(), "") << "as laid out when first opened";
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("LINES")));
    EXPECT_EQ(faults(), "") << "as read back";
    fWindow->SetPositionsActionExecute();
    EXPECT_EQ(faults(), "") << "after F4";
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// The same families with every fifth person given two test results, each written with its
// date and its description, so that the person's texts hang twice as deep, and the first of
// them the proband, the arrow from the lower right, then from either upper corner (where
// partner lines routed over the row may run). The families whose people were placed by hand
// keep their stored places when opened: their lines go round the deeper texts, and where the
// rows were placed closer than the texts reach (down past the top of the children below), the
// texts that would hang across the lines stand beside the others, each result whole, and the
// arrow keeps clear of them there and of the lines, inside the extent.
TEST_P(LineTableAtProgramSettings, noLineThroughTheTestResultsOfEveryFifthPerson)
{
    for (const eProbandPos corner : {pLRight, pULeft, pURight}) {
        SCOPED_TRACE(enumNames<eProbandPos>[std::size_t(corner)]);
        const QString number = QStringLiteral("RESULTS%1").arg(int(corner));
        {
            TPedigree built;
            GetParam().build(built);
            for (int i = 0; i < built.numSymbols(); i += 5)
                for (const char *test : {"BRCA1 screen", "Mammogram"})
                    built.getSymbol(i)->addTestResult(true,
                                                      45000,
                                                      0,
                                                      1,
                                                      1,
                                                      QString::fromLatin1(test),
                                                      QStringLiteral("c.68_69delAG"),
                                                      false,
                                                      false);
            TSymbol &first = *built.getSymbol(0);
            first.setProbandStatus(proband);
            first.setProbandPos(corner);
            built.addProband(&first);
            ASSERT_NO_FATAL_FAILURE(store(built, number));
            built.FreeObjects();
        }
        ASSERT_NO_FATAL_FAILURE(open(number));
        int withResults = 0;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            withResults += pedigree().getSymbol(i)->testResults().size() == 2 ? 1 : 0;
        ASSERT_EQ(withResults, (pedigree().numSymbols() + 4) / 5) << "the results are read back";
        EXPECT_EQ(faults(), "") << "as laid out when first opened";
        ASSERT_NO_FATAL_FAILURE(open(number));
        EXPECT_EQ(faults(), "") << "as read back";
        fWindow->SetPositionsActionExecute();
        EXPECT_EQ(faults(), "") << "after F4";
        ASSERT_NO_FATAL_FAILURE(open(number));
        EXPECT_EQ(faults(), "") << "after F4, read back";
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Families,
                         LineTableAtProgramSettings,
                         ::testing::ValuesIn(tableCases()),
                         [](const auto &info) { return info.param.name; });

// ---- an ordinary family built in the window ----

class OrdinaryFamilyAtProgramSettings : public LinesClearAtProgramSettings
{
protected:
    void select(std::initializer_list<int> indexes)
    {
        pedigree().clearSelections();
        for (const int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }
    /** What the user types into the individual data form, which stores what it changed. */
    void typeIn(int idx, setSymInfo changed, const std::function<void(TSymbol &)> &type)
    {
        fForms.editIndividual = [this, changed, type](TSymbol &symbol) {
            type(symbol);
            if (!changed.isEmpty())
                pedigreeWriter().saveIndDetail(changed, symbol, pedigree());
        };
        select({idx});
        fWindow->IndEditActionExecute();
        fForms.editIndividual = nullptr;
    }
    /** A child of the two, added through the window: its index. */
    int addChild(int mum, int dad, eSexes sex)
    {
        select({mum, dad});
        const int before = pedigree().numSymbols();
        window().addChild(sex, false, false, false);
        EXPECT_EQ(pedigree().numSymbols(), before + 1);
        return pedigree().numSymbols() - 1;
    }

    TFakeModelForms fForms;
};

// A girl alone is stored; her parents are added, then a brother and twin sisters; the mother's
// dates are typed, then four test results of hers. Her texts hang below her, beside the descent
// line and above her children's lines: no line runs through them after each edit, when the
// family is read back, after F4 and read back again.
TEST_F(OrdinaryFamilyAtProgramSettings, theMothersDatesAndTestResultsStayClearOfTheLines)
{
    {
        TPedigree built;
        TSymbol &girl = *built.addSymbol();
        girl.setSex(female);
        girl.setFirstName(QStringLiteral("Ellen"));
        girl.setLastName(QStringLiteral("Hartley"));
        ASSERT_NO_FATAL_FAILURE(store(built, QStringLiteral("ORDINARY")));
        built.FreeObjects();
    }
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ORDINARY")));
    select({0});
    fWindow->AddParentActionExecute();
    ASSERT_EQ(pedigree().numSymbols(), 3);
    const int mum = pedigree().getSymbol(0)->MumID();
    const int dad = pedigree().getSymbol(0)->DadID();
    ASSERT_GE(mum, 0);
    ASSERT_GE(dad, 0);
    addChild(mum, dad, male);
    const int twin = addChild(mum, dad, female);
    const int other = addChild(mum, dad, female);
    select({twin, other});
    window().setTwins(Dizygous_Twin);
    EXPECT_EQ(faults(), "") << "with the children added";

    typeIn(mum, {siFirstName, siSurname, siDOB, siDOD}, [](TSymbol &symbol) {
        symbol.setFirstName(QStringLiteral("Margaret"));
        symbol.setLastName(QStringLiteral("Hartley"));
        symbol.DOB().setAsDateTime(QDate(1934, 7, 28));
        symbol.DOD().setAsDateTime(QDate(2010, 1, 19));
    });
    EXPECT_EQ(faults(), "") << "with the mother's dates typed";
    // Two more tests the database lists; the form's test results page writes a result of each
    // of the four and reads the individual's again.
    exec(QStringLiteral(
        "INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'MLH1 screen', 1)"));
    exec(QStringLiteral(
        "INSERT INTO Tests (TestID, Name, TestKind) VALUES (704, 'Colonoscopy', 2)"));
    typeIn(mum, {}, [this](TSymbol &symbol) {
        for (const char *test : {"BRCA1 screen", "Mammogram", "MLH1 screen", "Colonoscopy"})
            symbol.addTestResult(false,
                                 45000,
                                 0,
                                 1,
                                 1,
                                 QString::fromLatin1(test),
                                 QStringLiteral("c.68_69delAG"),
                                 false,
                                 false);
        source().getTestResults(pedigree(), &symbol);
    });
    ASSERT_EQ(pedigree().getSymbol(mum)->testResults().size(), 4u);
    EXPECT_EQ(faults(), "") << "with her test results typed";

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ORDINARY")));
    ASSERT_EQ(pedigree().numSymbols(), 6);
    EXPECT_EQ(pedigree().getSymbol(mum)->testResults().size(), 4u) << "her results are shown";
    EXPECT_EQ(faults(), "") << "read back";
    fWindow->SetPositionsActionExecute();
    EXPECT_EQ(faults(), "") << "after F4";
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ORDINARY")));
    EXPECT_EQ(faults(), "") << "after F4, read back";
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

} // namespace
