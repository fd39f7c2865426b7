/*
 * Builds the sample pedigrees that drawings are made from: hand-placed families on a grid, a
 * generated family of a given size, genetic markers and RTF annotations. drawingFixtures() lists
 * the named ones with their build functions; each build empties the pedigree, adds individuals,
 * links them by partnerships and, where needed, adds annotations and the disease key. Parents have
 * to be added before their children, because a child stores its parents' positions in the
 * pedigree. The view settings, the disease key and the user symbol types are shared state outside
 * the pedigree, so applyDrawingFixtureSettings belongs before a build.
 */
#include "TDrawingFixtures.h"

#include "TGeneratedPedigree.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uRtfWriter.h"
#include "model/uSymbolTypes.h"
#include "model/uSymbols.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

namespace {

// Grid steps in separation units: the showcase's columns and rows, and the rows of one
// generation to the next.
constexpr int kShowcaseColumn = 9;
constexpr int kShowcaseRow = 14;
// Children stand this many rows below their parents: in the marker family the generations come to
// rows 4, 16 and 28.
constexpr int kGenerationRows = 12;
// Leaves room on the left for individuals placed before the first column, such as Amy in the
// marker family at 12 - 9 = 3.
constexpr int kFirstColumn = 12;
constexpr int kFirstRow = 4;

// The user symbol types of the showcase.
constexpr int kCharacterSymbols = 901;
// These two ids tie the entries made by installUserSymbolTypes to the individuals that draw with
// them. The installer erases entries with the same ids first, so they must differ from each other
// and from the id of any type that is to stay.
constexpr int kImageSymbols = 902;

/**
 * The settings choose one user symbol type for a whole drawing. These individuals draw with a
 * type of their own, so that one family shows user symbols beside the normal shapes.
 */
class TOwnSymbolIndividual final : public TSymbol
{
public:
    explicit TOwnSymbolIndividual(int symbolType)
        : fSymbolType(symbolType)
    {}
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override
    {
        // The choice lives in the shared settings, not in the individual, so it is switched only
        // for this one call. Without putting the former value back, the individuals drawn next
        // would take this type too.
        const int former = settings().SymbolsToUse();
        settings().setSymbolsToUse(fSymbolType);
        TSymbol::Draw(canvas, outputType, prelim);
        settings().setSymbolsToUse(former);
    }

private:
    // The fID of an entry in SymbolTypes(), either kCharacterSymbols or kImageSymbols here.
    int fSymbolType;
};

// Adds one individual at a grid position and returns a pointer for further setting up; the object
// itself is handed over to the pedigree. The individual ID is made from PtNo() and therefore set
// only after addSymbol: a PtNo of 3 gives "F3". The caption goes in as the first name, which the
// fixture settings show.
TSymbol *person(TPedigree &pedigree,
                const QString &caption,
                eSexes sex,
                int col,
                int row,
                std::unique_ptr<TSymbol> symbol = nullptr)
{
    // Callers that need a class of their own, such as TOwnSymbolIndividual, pass the object in;
    // all others get a plain symbol.
    if (!symbol)
        symbol = std::make_unique<TSymbol>();
    symbol->setFirstName(caption);
    symbol->setSex(sex);
    symbol->setCol(col);
    symbol->setRow(row);
    TSymbol *added = pedigree.addSymbol(std::move(symbol));
    added->setIndividualID(QStringLiteral("F%1").arg(added->PtNo()));
    return added;
}

// Adds an individual with links to its parents. The links are positions in the pedigree, so both
// parents must have been added before; a null parent is stored as -1. This does not put the child
// into a partnership: the caller still has to add it to the TRelationship, through couple() or by
// hand.
TSymbol *child(TPedigree &pedigree,
               const QString &caption,
               eSexes sex,
               int col,
               int row,
               const TSymbol *mum,
               const TSymbol *dad)
{
    TSymbol *added = person(pedigree, caption, sex, col, row);
    added->setMumID(mum != nullptr ? pedigree.indexOfSymbol(mum) : -1);
    added->setDadID(dad != nullptr ? pedigree.indexOfSymbol(dad) : -1);
    return added;
}

/**
 * A partnership set up by `configure` before it joins the family, so that its attributes entry
 * takes the same values.
 */
TRelationship *couple(TPedigree &pedigree,
                      TSymbol *mum,
                      TSymbol *dad,
                      std::initializer_list<TSymbol *> children,
                      const std::function<void(TRelationship &)> &configure = {})
{
    auto relationship = std::make_unique<TRelationship>();
    relationship->setMum(mum);
    relationship->setDad(dad);
    for (TSymbol *c : children)
        relationship->addChild(c);
    // An empty std::function tests false, and calling one would throw, so couples without special
    // settings skip this step.
    if (configure)
        configure(*relationship);
    return pedigree.addRelationship(std::move(relationship));
}

// Adds marks to those the individual already has. The set is changed in a local copy, so it must
// be written back to take effect.
void mark(TSymbol *symbol, std::initializer_list<eSymbolTypes> marks)
{
    TSymbolSets set = symbol->SymbolSet();
    for (eSymbolTypes m : marks)
        set.include(m);
    symbol->setSymbolSet(set);
}

// Gives the individual the manifestations 0 to count - 1. fillDiseaseKey defines seven diseases,
// so 7 is the highest count that fits. The variables index and changed only fill the call's
// parameters; their values are not read here.
void diagnose(TSymbol *symbol, int count)
{
    int index = -1;
    bool changed = false;
    for (int i = 0; i < count; ++i)
        symbol->addManifestation(i, 0, 0, 0, 0, index, changed, -1);
}

// Sets the date of birth and, if diedYear is above 0, the date of death. The fixed days, 1 March
// and 1 September, make the age at death the plain difference of the years: 1931 and 1998 give 67.
// The life state is not touched, so the caller sets Deceased itself.
void born(TSymbol *symbol, int year, int diedYear = 0)
{
    auto dob = std::make_unique<TRezuzDate>();
    dob->setAsDateTime(QDate(year, 3, 1));
    symbol->setDOB(std::move(dob));
    if (diedYear > 0) {
        auto dod = std::make_unique<TRezuzDate>();
        dod->setAsDateTime(QDate(diedYear, 9, 1));
        symbol->setDOD(std::move(dod));
    }
}

// Marks one member of a multiple birth. The pregnancy number serves as twin ID as well, so all
// members of one birth need the same number and each further birth in the pedigree needs a new
// one.
void twin(TSymbol *symbol, int pregnancy, ePregnancyType type)
{
    symbol->setPregnancyNum(pregnancy);
    symbol->setPregnancyType(type);
    symbol->setTwinID(pregnancy);
}

/**
 * Seven diseases in distinct colours. In black and white the sixth's pattern -3 draws as
 * pattern 1 and the seventh's 12 as pattern 10 (a pattern of 0 would take the next default).
 */
void fillDiseaseKey(int x, int y)
{
    struct TDisease
    {
        const char *name;
        TColor colour;
        int pattern;
    };
    static const TDisease kDiseases[] = {
        {"Breast cancer", 0x3030E0, 1},
        {"Ovarian cancer", 0xC06020, 5},
        {"Bowel cancer", 0x30A030, 9},
        {"Prostate cancer", 0x0080FF, 10},
        {"Melanoma", 0x800080, 3},
        {"Pancreatic cancer", 0x808000, -3},
        {"Endometrial cancer", 0x00C0E0, 12},
    };
    TManifestations &key = Manifestations();
    // The diseases get the ids 501 to 507 in the order of the table. The key is reached through
    // Manifestations() and not through the pedigree, so it is shared by whatever is drawn in this
    // process.
    int id = 501;
    for (const TDisease &d : kDiseases)
        key.addManifestation(QString::fromLatin1(d.name), d.colour, d.pattern, id++, QString());
    key.setStoredPosition(x, y);
}

/** A small picture for the image user symbols, written once per run. */
QString userSymbolImage()
{
    // Being static, the folder lasts until the program ends and is then removed with its picture.
    // The symbol types hold only the file's path, so a folder local to one call would leave them
    // pointing at nothing.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lineacor-fixtures-XXXXXX"));
    const QString file = folder.path() + QStringLiteral("/symbol.png");
    if (!QFileInfo::exists(file)) {
        QImage image(64, 64, QImage::Format_ARGB32);
        // A QImage made from a size and a format starts with undefined pixels, so it has to be
        // filled before anything is painted on it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::darkBlue, 4));
        painter.setBrush(QColor(120, 180, 255));
        // Ten corners, outer and inner in turn, mirrored about x = 32. They stay between 2 and 62,
        // so the pen, 4 wide and thus reaching 2 pixels to either side, still fits into the 64
        // pixels.
        const QPointF star[] = {{32, 2},
                                {40, 24},
                                {62, 24},
                                {44, 38},
                                {52, 62},
                                {32, 47},
                                {12, 62},
                                {20, 38},
                                {2, 24},
                                {24, 24}};
        painter.drawPolygon(star, int(std::size(star)));
        // Painting is finished before the image is written to its file.
        painter.end();
        image.save(file);
    }
    return file;
}

void installUserSymbolTypes()
{
    std::vector<TSymbolTypes> &types = SymbolTypes();
    // The list outlives a single pedigree. Taking out the entries of an earlier build first keeps
    // a second build from adding them twice, while types with other ids stay.
    types.erase(std::remove_if(types.begin(),
                               types.end(),
                               [](const TSymbolTypes &t) {
                                   return t.fID == kCharacterSymbols || t.fID == kImageSymbols;
                               }),
                types.end());
    TSymbolTypes characters;
    characters.fID = kCharacterSymbols;
    characters.fKind = stChar;
    // For the character kind the description carries the name of a font, here one for the male and
    // female signs set below.
    characters.fDescription = QStringLiteral("DejaVu Sans");
    characters.fMaleChar = QChar(0x2642);
    characters.fFemaleChar = QChar(0x2640);
    characters.fUnknownSexChar = QLatin1Char('?');
    types.push_back(characters);

    TSymbolTypes images;
    images.fID = kImageSymbols;
    images.fKind = stFile;
    images.fMaleSymbol = userSymbolImage();
    images.fFemaleSymbol = userSymbolImage();
    // Nothing here writes this file. It lies beside the temporary folder of the picture, not in
    // it, so the individual of unknown sex has a path but no image.
    images.fUnknownSexSymbol = QDir::tempPath() + QStringLiteral("/lineacor-no-such-symbol.png");
    types.push_back(images);
}

/** A row of individuals, one per column from the first. */
class TShowcaseRow
{
public:
    TShowcaseRow(TPedigree &pedigree, int row)
        : fPedigree(pedigree)
        , fRow(kFirstRow + row * kShowcaseRow)
    {}
    TSymbol *add(const QString &caption, eSexes sex, std::unique_ptr<TSymbol> symbol = nullptr)
    {
        // The caption, sex and optional object go on to person(); only the place is worked out
        // here. The first individual stands in column 12, the next in 21, the third in 30.
        return person(fPedigree,
                      caption,
                      sex,
                      kFirstColumn + fNext++ * kShowcaseColumn,
                      fRow,
                      std::move(symbol));
    }

private:
    // Held by reference, so the pedigree must outlive the row object.
    TPedigree &fPedigree;
    int fRow;
    // The number of individuals added so far, which is also the place of the next one.
    int fNext = 0;
};

// Builds a formatted text and passes it through rtfFromDocument, so this sample follows the
// writer's real output instead of a fixed string. It holds a centred bold heading, runs in
// different formats within one line, a bullet list, characters outside ASCII, and a right-aligned
// line.
QByteArray ourWriterDocument()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("Tahoma")});
    heading.setFontPointSize(12);
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Family notes"), heading);

    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Tahoma")});
    plain.setFontPointSize(9);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    QTextCharFormat underlined = plain;
    underlined.setFontUnderline(true);
    // An explicit default format is needed here: insertBlock() without one would carry the
    // centring of the heading on to this paragraph.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("Seen "), plain);
    cursor.insertText(QStringLiteral("twice"), red);
    cursor.insertText(QStringLiteral(", "), plain);
    cursor.insertText(QStringLiteral("referred"), underlined);

    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    cursor.insertBlock(QTextBlockFormat());
    cursor.createList(bullets);
    cursor.insertText(QStringLiteral("Zo\u00eb: caf\u00e9 \u2013 \u20ac5"), plain);
    // Without a format the new block takes over that of the block before, list included, so this
    // becomes the second bullet.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Tab\there, \u03b1 \u2264 \u03b2"), plain);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // The format names no list, so the bullets end here.
    cursor.insertBlock(right);
    cursor.setBlockFormat(right);
    // Braces and the backslash are RTF's own syntax and must be escaped by the writer. The last
    // character lies above U+FFFF and takes two UTF-16 units.
    cursor.insertText(QStringLiteral("Signed {Dr} \\ J. \U0001F600"), plain);
    return rtfFromDocument(document);
}

// Stores the RTF with a closing zero byte that counts as part of the stream: 100 bytes of text
// make a stream of 101. The zero is appended to the annotation's own array, so the caller's
// document stays as it was.
void placeAnnotation(TAnnotation &annotation, const QByteArray &rtf)
{
    annotation.stream() = rtf;
    annotation.stream().append('\0');
}

} // namespace

// ---- the fixtures ----

void buildShowcaseFamily(TPedigree &pedigree, IAnnotationEditor * /*editor*/)
{
    // Empties a pedigree that was used before; otherwise the positions that children and anchors
    // refer to would not start from this family.
    pedigree.FreeObjects();
    pedigree.setPedigreeNumber(QStringLiteral("SHOWCASE"));
    pedigree.setName(QStringLiteral("Symbols"));
    installUserSymbolTypes();

    // Sexes, affection and the count of individuals represented.
    TShowcaseRow sexes(pedigree, 0);
    sexes.add(QStringLiteral("male"), male);
    sexes.add(QStringLiteral("female"), female);
    sexes.add(QStringLiteral("unknown"), sexUnknown);
    sexes.add(QStringLiteral("ambiguous"), sexAmbiguous);
    mark(sexes.add(QStringLiteral("affected"), male), {stAffected});
    mark(sexes.add(QStringLiteral("affected"), female), {stAffected});
    mark(sexes.add(QStringLiteral("affected"), sexUnknown), {stAffected});
    // Negative counts are special values, as the captions tell: -1 goes with "n" and -2 with an
    // unknown number, while 5 below is a plain count.
    sexes.add(QStringLiteral("n"), female)->setNumIndsRepresented(-1);
    sexes.add(QStringLiteral("? number"), male)->setNumIndsRepresented(-2);
    sexes.add(QStringLiteral("5"), sexUnknown)->setNumIndsRepresented(5);

    // Life states.
    TShowcaseRow states(pedigree, 1);
    states.add(QStringLiteral("state unknown"), female)->setIndState(IndStateUnknown);
    states.add(QStringLiteral("alive"), female)->setIndState(Alive);
    states.add(QStringLiteral("pregnancy"), sexUnknown)->setIndState(Pregnancy);
    states.add(QStringLiteral("deceased"), male)->setIndState(Deceased);
    states.add(QStringLiteral("deceased"), female)->setIndState(Deceased);
    states.add(QStringLiteral("suicide"), male)->setIndState(Suicide);
    states.add(QStringLiteral("miscarriage"), sexUnknown)->setIndState(Miscarriage);
    // The second miscarriage differs from the first by one diagnosis, so both an affected and an
    // unaffected one are drawn.
    TSymbol *affectedMiscarriage = states.add(QStringLiteral("miscarriage"), female);
    affectedMiscarriage->setIndState(Miscarriage);
    diagnose(affectedMiscarriage, 1);
    TSymbol *termination = states.add(QStringLiteral("termination"), male);
    termination->setIndState(Termination);
    // Combines a life state with a count of individuals in one symbol.
    termination->setNumIndsRepresented(2);
    states.add(QStringLiteral("stillbirth"), female)->setIndState(Stillbirth);
    states.add(QStringLiteral("neonatal"), male)->setIndState(NeonatalDeath);
    states.add(QStringLiteral("< 1 day"), female)->setIndState(LivedLessThan1Day);
    states.add(QStringLiteral("blastocyst"), sexUnknown)->setIndState(Blastocyst);

    // The marks, each at least once, on the three shapes.
    TShowcaseRow marks(pedigree, 2);
    mark(marks.add(QStringLiteral("N (+cross)"), male), {mNormal, eCross});
    mark(marks.add(QStringLiteral("qUR"), female), {qUR});
    mark(marks.add(QStringLiteral("qLR"), male), {qLR});
    mark(marks.add(QStringLiteral("qLL"), sexUnknown), {qLL});
    mark(marks.add(QStringLiteral("qUL"), female), {qUL});
    mark(marks.add(QStringLiteral("4 quarters"), male), {qUR, qLR, qLL, qUL});
    mark(marks.add(QStringLiteral("+ and -"), male), {ePlus, eMinus});
    mark(marks.add(QStringLiteral("O"), female), {eO});
    mark(marks.add(QStringLiteral("hearsay"), male), {eHearsay});
    mark(marks.add(QStringLiteral("hearsay"), female), {eHearsay});
    mark(marks.add(QStringLiteral("carrier"), female), {eCarrier});
    mark(marks.add(QStringLiteral("query"), male), {eQuery});
    mark(marks.add(QStringLiteral("side bar"), female), {eSideBar});

    TShowcaseRow moreMarks(pedigree, 3);
    // Bar above and cross above are each paired with a second mark, so that they are seen together
    // with something inside or beside the shape.
    mark(moreMarks.add(QStringLiteral("bar above"), male), {eBarAbove, ePlus});
    mark(moreMarks.add(QStringLiteral("cross"), male), {eCross});
    mark(moreMarks.add(QStringLiteral("X"), male), {eX});
    mark(moreMarks.add(QStringLiteral("X"), female), {eX});
    mark(moreMarks.add(QStringLiteral("X"), sexUnknown), {eX});
    mark(moreMarks.add(QStringLiteral("cross above"), female), {eCrossAbove, eV});
    mark(moreMarks.add(QStringLiteral("half left"), male), {eHalfLeft});
    mark(moreMarks.add(QStringLiteral("half right"), female), {eHalfRight});
    mark(moreMarks.add(QStringLiteral("V I ?"), male), {eV, eI, eQuestion});
    mark(moreMarks.add(QStringLiteral("presympt."), female), {ePresymptomatic});
    mark(moreMarks.add(QStringLiteral("presympt."), sexUnknown), {ePresymptomatic});
    mark(moreMarks.add(QStringLiteral("filled"), male), {eFilledSymbol});
    TSymbol *aged = moreMarks.add(QStringLiteral("+ and age"), female);
    mark(aged, {ePlus});
    born(aged, 1970);

    // One to seven diagnoses: circles, then squares; one to three on diamonds.
    TShowcaseRow circles(pedigree, 4);
    for (int n = 1; n <= 7; ++n)
        diagnose(circles.add(QStringLiteral("%1 diag.").arg(n), female), n);
    for (int n = 1; n <= 3; ++n)
        diagnose(circles.add(QStringLiteral("%1 diag.").arg(n), sexUnknown), n);
    TShowcaseRow squares(pedigree, 5);
    for (int n = 1; n <= 7; ++n)
        diagnose(squares.add(QStringLiteral("%1 diag.").arg(n), male), n);
    // Diagnoses and marks share one symbol here, so the drawing has to fit both.
    TSymbol *markedAffected = squares.add(QStringLiteral("diag.+marks"), male);
    diagnose(markedAffected, 2);
    mark(markedAffected, {eCarrier, ePlus});

    // Adoption, donors, no issue, probands and ages.
    TShowcaseRow others(pedigree, 6);
    others.add(QStringLiteral("adopted in"), male)->setAdoptionStatus(Into_Family);
    others.add(QStringLiteral("adopted out"), female)->setAdoptionStatus(Out_Of_Family);
    others.add(QStringLiteral("adopted?"), male)->setAdoptionStatus(Possibly_Into_Family);
    others.add(QStringLiteral("sperm donor"), male)->setSurrogateOrDonor(sdSpermDonor);
    others.add(QStringLiteral("ovum donor"), female)->setSurrogateOrDonor(sdOvumDonor);
    others.add(QStringLiteral("surrogate"), female)->setSurrogateOrDonor(sdSurrogate);
    others.add(QStringLiteral("surr.+ovum"), female)->setSurrogateOrDonor(sdSurrogateOvumDonor);
    others.add(QStringLiteral("no issue"), male)->setNoIssue(true);
    TSymbol *infertile = others.add(QStringLiteral("no issue"), female);
    infertile->setNoIssue(true);
    infertile->setNoIssueReason(QStringLiteral("infertile"));
    TSymbol *theProband = others.add(QStringLiteral("proband"), female);
    theProband->setProbandStatus(proband);
    theProband->setProbandPos(pLLeft);
    // Status and position belong to the individual, but the pedigree keeps its own record as well,
    // so addProband must follow. The consultand below is registered by the same call.
    pedigree.addProband(theProband);
    TSymbol *theConsultand = others.add(QStringLiteral("consultand"), male);
    theConsultand->setProbandStatus(consultand);
    theConsultand->setProbandPos(pRight);
    pedigree.addProband(theConsultand);
    TSymbol *died = others.add(QStringLiteral("died aged"), male);
    died->setIndState(Deceased);
    born(died, 1931, 1998);

    // User symbols: a font character per sex, an image, and a missing file (normal shape).
    TShowcaseRow users(pedigree, 7);
    users.add(
        QStringLiteral("char"), male, std::make_unique<TOwnSymbolIndividual>(kCharacterSymbols));
    users.add(
        QStringLiteral("char"), female, std::make_unique<TOwnSymbolIndividual>(kCharacterSymbols));
    users.add(QStringLiteral("char"),
              sexUnknown,
              std::make_unique<TOwnSymbolIndividual>(kCharacterSymbols));
    users.add(QStringLiteral("image"), male, std::make_unique<TOwnSymbolIndividual>(kImageSymbols));
    mark(users.add(QStringLiteral("image+mark"),
                   female,
                   std::make_unique<TOwnSymbolIndividual>(kImageSymbols)),
         {ePlus});
    // For this sex the image type names the file that does not exist.
    users.add(QStringLiteral("no file"),
              sexUnknown,
              std::make_unique<TOwnSymbolIndividual>(kImageSymbols));

    // The longest rows hold thirteen individuals, the last of them in column 12 + 12 * 9 = 120.
    // The key starts one step further, at column 129. Columns become pixels by a tenth of the
    // separation units: with 20 units that is 20 * 129 / 10 = 258.
    const int keyX = (settings().SeparationUnits()) * (kFirstColumn + 13 * kShowcaseColumn) / 10;
    fillDiseaseKey(keyX, 40);
}

void buildLinesFamily(TPedigree &pedigree, IAnnotationEditor * /*editor*/)
{
    pedigree.FreeObjects();
    pedigree.setPedigreeNumber(QStringLiteral("LINES"));
    pedigree.setName(QStringLiteral("Lines"));
    pedigree.setComment(
        QStringLiteral("Lines of every kind\r\n(the family comment, on the screen only)"));

    // Each block: partners six columns apart, children below; blocks ten columns apart.
    constexpr int kBlock = 10;
    // Parents of band 1 stand in row 4 + 26 = 30 and their children in row 42. That leaves 14 rows
    // down to the next parents in row 56, room for captions and moved lines.
    constexpr int kBand = 26;
    // Block 2 starts in column 32 with its second partner in column 38, which leaves four columns
    // before block 3 in column 42.
    const auto column = [](int block) { return kFirstColumn + block * kBlock; };
    const auto parentsRow = [](int band) { return kFirstRow + band * kBand; };
    const auto childrenRow = [](int band) { return kFirstRow + band * kBand + kGenerationRows; };

    // A couple with children at the given column offsets, set up by `configure`.
    const auto family = [&](int band,
                            int block,
                            const QString &caption,
                            std::initializer_list<int> childColumns,
                            const std::function<void(TRelationship &)> &configure,
                            int dadRowOffset = 0) {
        const int c = column(block);
        TSymbol *mum = person(pedigree, caption, female, c, parentsRow(band));
        // An offset other than 0 puts the partners on different rows, which makes the line between
        // them slope. The children's row does not move with it.
        TSymbol *dad = person(pedigree, QString(), male, c + 6, parentsRow(band) + dadRowOffset);
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(mum);
        relationship->setDad(dad);
        int n = 0;
        for (int offset : childColumns) {
            // The sexes alternate, beginning with a male. Each child is added to the pedigree by
            // child() and to the partnership by addChild; both links are needed.
            relationship->addChild(child(pedigree,
                                         QString(),
                                         n++ % 2 == 0 ? male : female,
                                         c + offset,
                                         childrenRow(band),
                                         mum,
                                         dad));
        }
        if (configure)
            configure(*relationship);
        return pedigree.addRelationship(std::move(relationship));
    };

    // Band 0: every line position; band 1: the same, consanguineous.
    struct TPosition
    {
        eRelLinePos position;
        const char *caption;
    };
    static const TPosition kPositions[] = {
        {rlNormal, "normal"},
        {rlAbove, "above"},
        {rlBelow, "below"},
        {rlArcAbove, "arc above"},
        {rlArcBelow, "arc below"},
        {rlDefault, "default"},
    };
    for (int i = 0; i < int(std::size(kPositions)); ++i) {
        const TPosition &p = kPositions[std::size_t(i)];
        // The function may hold p by reference because family() calls it before returning, and the
        // table is static anyway. The loop number doubles as block number, so each position stands
        // directly above its consanguineous twin of band 1.
        family(0, i, QString::fromLatin1(p.caption), {3}, [&p](TRelationship &r) {
            r.setLineType(p.position);
        });
        family(1,
               i,
               QStringLiteral("consang. ") + QString::fromLatin1(p.caption),
               {3},
               [&p, i](TRelationship &r) {
                   r.setLineType(p.position);
                   r.setConsanguineous(true);
                   // Only the first couple gets a coefficient, so the other five are
                   // consanguineous with none set here.
                   if (i == 0)
                       r.setKinshipCoefficient(0.0625);
               });
    }

    // Band 2: kinds of partnership and moved lines.
    family(2, 0, QStringLiteral("separated"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptSeparated);
    });
    family(2, 1, QStringLiteral("divorced"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptDivorced);
    });
    // The empty list of offsets makes a couple without children, which fits the no-issue sign and
    // its reason.
    family(2, 2, QStringLiteral("no issue"), {}, [](TRelationship &r) {
        r.setNoissue(true);
        r.setNoIssueReason(QStringLiteral("by choice"));
    });
    family(2, 3, QStringLiteral("informal"), {3}, [](TRelationship &r) { r.setIsInformal(true); });
    family(2, 4, QStringLiteral("possible"), {1, 5}, [](TRelationship &r) {
        r.setIsPossibleRelationship(true);
    });
    family(2, 5, QStringLiteral("planned adopt."), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptPlannedAdoption);
    });
    family(2, 6, QStringLiteral("has surrogate"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptHasSurrogate);
    });
    family(2, 7, QStringLiteral("named"), {3}, [](TRelationship &r) {
        r.setName(QStringLiteral("Smith"));
        r.setComments(QStringLiteral("m. 1990"));
    });
    // The 4 at the end of this call is the row offset of the man: the partners stand in rows 56
    // and 60. Name and comment are set too, so that the texts are drawn along a sloping line.
    family(
        2,
        8,
        QStringLiteral("sloped"),
        {3},
        [](TRelationship &r) {
            r.setName(QStringLiteral("Jones"));
            r.setComments(QStringLiteral("sloped"));
        },
        4);
    family(2, 9, QStringLiteral("descent moved"), {1, 5}, [](TRelationship &r) {
        r.setDescentMove(600);
    });
    // Two children are used where the sibship line is moved, as a single child directly below
    // gives it no width.
    family(2, 10, QStringLiteral("sibship raised"), {1, 5}, [](TRelationship &r) {
        r.setSibLineMove(10);
    });
    family(2, 11, QStringLiteral("arc, moved"), {1, 5}, [](TRelationship &r) {
        r.setLineType(rlArcAbove);
        // Negative, so the descent line moves the opposite way to the "descent moved" couple
        // above.
        r.setDescentMove(-500);
    });

    // Band 3: donors and surrogates, single parents, unknown parents.
    family(3, 0, QStringLiteral("sperm donor"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptSpermDonor);
    });
    family(3, 1, QStringLiteral("ovum donor"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptOvumDonor);
    });
    family(3, 2, QStringLiteral("surrogate"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptSurrogate);
    });
    family(3, 3, QStringLiteral("surr.+ovum"), {3}, [](TRelationship &r) {
        r.setPartnershipType(ptSurrogateOvumDonor);
    });
    {
        // The only parent stands in column c + 3, midway between the children in c + 1 and c + 5.
        const int c = column(4);
        TSymbol *mum =
            person(pedigree, QStringLiteral("mother only"), female, c + 3, parentsRow(3));
        // The missing father is null both for the children, who store -1, and for the partnership.
        // The elements of a braced list are evaluated from left to right, so the son joins the
        // pedigree before the daughter, and both before couple() links them.
        couple(pedigree,
               mum,
               nullptr,
               {child(pedigree, QString(), male, c + 1, childrenRow(3), mum, nullptr),
                child(pedigree, QString(), female, c + 5, childrenRow(3), mum, nullptr)});
    }
    {
        const int c = column(5);
        TSymbol *dad = person(pedigree, QStringLiteral("father only"), male, c + 3, parentsRow(3));
        couple(pedigree,
               nullptr,
               dad,
               {child(pedigree, QString(), female, c + 3, childrenRow(3), nullptr, dad)});
    }
    {
        // Parents not shown: the children hang from a sibship line with a "?".
        const int c = column(6);
        TSymbol *mum = person(pedigree, QStringLiteral("hidden"), female, c, parentsRow(3));
        TSymbol *dad = person(pedigree, QStringLiteral("hidden"), male, c + 6, parentsRow(3));
        // The parents are hidden, not left out: the partnership and the children's links still
        // refer to two real individuals with places on the grid.
        mum->setVisible(false);
        dad->setVisible(false);
        couple(
            pedigree,
            mum,
            dad,
            {child(pedigree, QStringLiteral("parents"), male, c + 1, childrenRow(3), mum, dad),
             child(pedigree, QStringLiteral("unknown"), female, c + 5, childrenRow(3), mum, dad)},
            [](TRelationship &r) { r.setLineType(rlNoInfoOnParents); });
    }

    // Band 4: twins, triplets, adopted children, and a hop over a checked sibship line.
    int pregnancy = 0;
    // Builds one couple with a multiple birth in band 4 and returns the children, so that the
    // caller can change one of them afterwards. The pointers do not own anything; the individuals
    // belong to the pedigree.
    const auto twins = [&](int block, const QString &caption, ePregnancyType type, int members) {
        const int c = column(block);
        TSymbol *mum = person(pedigree, caption, female, c, parentsRow(4));
        TSymbol *dad = person(pedigree, QString(), male, c + 6, parentsRow(4));
        // Each call takes a new number, since twin() uses it to bind the members of one birth
        // together. With five calls the numbers run from 1 to 5.
        ++pregnancy;
        std::vector<TSymbol *> children;
        for (int m = 0; m < members; ++m) {
            // Two children stand at offsets 1 and 5, three at 0, 3 and 6; both arrangements are
            // centred below the parents, who stand at 0 and 6.
            const int offset = members == 2 ? 1 + 4 * m : 3 * m;
            // Identical twins must share one sex, so all are female. In the other births the sexes
            // alternate, which gives triplets two males and one female.
            TSymbol *kid = child(pedigree,
                                 QString(),
                                 type == Identical_Twin ? female : (m % 2 ? female : male),
                                 c + offset,
                                 childrenRow(4),
                                 mum,
                                 dad);
            twin(kid, pregnancy, type);
            children.push_back(kid);
        }
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(mum);
        relationship->setDad(dad);
        for (TSymbol *kid : children)
            relationship->addChild(kid);
        pedigree.addRelationship(std::move(relationship));
        return children;
    };
    twins(0, QStringLiteral("identical"), Identical_Twin, 2);
    twins(1, QStringLiteral("dizygous"), Dizygous_Twin, 2);
    twins(2, QStringLiteral("zygosity?"), Twin_Type_Unknown, 2);
    twins(3, QStringLiteral("triplets"), Triplets_Etc, 3);
    // Only the last child returned, the second twin, is marked as adopted into the family.
    twins(4, QStringLiteral("adopted twin"), Dizygous_Twin, 2)
        .back()
        ->setAdoptionStatus(Into_Family);
    {
        const int c = column(5);
        TSymbol *mum = person(pedigree, QStringLiteral("adopted child"), female, c, parentsRow(4));
        TSymbol *dad = person(pedigree, QString(), male, c + 6, parentsRow(4));
        TSymbol *own = child(pedigree, QString(), male, c + 1, childrenRow(4), mum, dad);
        TSymbol *adopted = child(pedigree, QString(), female, c + 5, childrenRow(4), mum, dad);
        adopted->setAdoptionStatus(Into_Family);
        couple(pedigree, mum, dad, {own, adopted});
    }
    {
        // The second couple's descent line crosses the first couple's sibship line, which
        // checks for crossings and so hops over it.
        const int c = column(6) + 3;
        // Here c is 12 + 6 * 10 + 3 = 75. The first couple stands in columns 75 and 81, the second
        // in 87 and 93, with the middle of the second at 90.
        TSymbol *mum = person(pedigree, QStringLiteral("hops"), female, c, parentsRow(4));
        TSymbol *dad = person(pedigree, QString(), male, c + 6, parentsRow(4));
        TSymbol *mum2 = person(pedigree, QStringLiteral("crossing"), female, c + 12, parentsRow(4));
        TSymbol *dad2 = person(pedigree, QString(), male, c + 18, parentsRow(4));
        std::vector<TSymbol *> kids;
        // The children come to columns 72, 78, 84 and 97. The last one stretches the sibship line
        // past column 90, where the second couple's line goes down to its child; with the first
        // three alone the lines would not meet.
        for (int offset : {-3, 3, 9, 22})
            kids.push_back(
                child(pedigree, QString(), female, c + offset, childrenRow(4), mum, dad));
        TSymbol *crossingChild =
            child(pedigree, QString(), male, c + 15, childrenRow(4), mum2, dad2);
        couple(pedigree, mum, dad, {kids[0], kids[1], kids[2], kids[3]}, [](TRelationship &r) {
            r.setCheckForLineCrossing(true);
        });
        couple(pedigree, mum2, dad2, {crossingChild});
    }
}

void buildAnnotatedFamily(TPedigree &pedigree, IAnnotationEditor *editor)
{
    pedigree.FreeObjects();
    pedigree.setPedigreeNumber(QStringLiteral("ANNOTATED"));
    pedigree.setName(QStringLiteral("Annotations"));

    TSymbol *mum = person(pedigree, QStringLiteral("Ann"), female, kFirstColumn, kFirstRow);
    TSymbol *dad = person(pedigree, QStringLiteral("Bob"), male, kFirstColumn + 18, kFirstRow);
    TSymbol *daughter = child(pedigree,
                              QStringLiteral("Cath"),
                              female,
                              kFirstColumn,
                              kFirstRow + kGenerationRows,
                              mum,
                              dad);
    TSymbol *son = child(pedigree,
                         QStringLiteral("Dan"),
                         male,
                         kFirstColumn + 18,
                         kFirstRow + kGenerationRows,
                         mum,
                         dad);
    diagnose(daughter, 1);
    couple(pedigree, mum, dad, {daughter, son});

    const std::vector<TRtfSample> documents = annotationDocuments();
    // Column 30 is that of the father and the son; 120 pixels more clear their symbols. With 20
    // separation units this gives 20 * 30 / 10 + 120 = 180.
    const int right = (settings().SeparationUnits()) * (kFirstColumn + 18) / 10 + 120;
    // The first four free, to the right of the family (no nearer the edges than the 50 pixels
    // below which an annotation counts as not placed); the last two anchored to the children.
    const int freeCount = int(documents.size()) - 2;
    // Fills two columns from top to bottom: the first two annotations have x = right and y = 60
    // and 260, the next two the same heights 300 pixels further on.
    for (int i = 0; i < freeCount; ++i)
        addFreeAnnotation(pedigree,
                          documents[std::size_t(i)].rtf,
                          right + (i / 2) * 300,
                          60 + (i % 2) * 200,
                          editor);
    // The anchor is the individual's position in the pedigree, so the daughter must already have
    // been added. The two numbers after it are deviations from her symbol, not places on the page.
    addAnchoredAnnotation(pedigree,
                          documents[std::size_t(freeCount)].rtf,
                          pedigree.indexOfSymbol(daughter),
                          -40,
                          70,
                          editor);
    addAnchoredAnnotation(pedigree,
                          documents[std::size_t(freeCount + 1)].rtf,
                          pedigree.indexOfSymbol(son),
                          -20,
                          120,
                          editor);
    // Starts below the lower pair of free annotations, whose top is at 260.
    fillDiseaseKey(right, 420);
}

// ---- genetic markers ----

namespace {

/** One marker of one individual: values and origins of alleles 1 and 2; a1 < 0: not typed. */
struct TTypedPair
{
    int a1, o1, a2, o2;
};

// typeIndividual takes these names by position, so an individual can be given at most four pairs.
const char *const kFixtureMarkers[] = {"D1S101", "D1S102", "D1S103", "D1S104"};

// Gives one individual its markers, the pairs in the order of kFixtureMarkers, and then the entry
// for its haplotype bars. The two colours are those of the paternal and the maternal bar.
void typeIndividual(TSymbol *symbol,
                    std::initializer_list<TTypedPair> pairs,
                    TColor paternalBar,
                    TColor maternalBar)
{
    TIndMarkers &markers = symbol->Markers();
    int m = 0;
    for (const TTypedPair &p : pairs) {
        // The count rises for untyped pairs too, so later markers keep their names and places:
        // Dad's third pair is skipped, and his fourth still becomes D1S104. Because m is raised
        // here, the place handed to AddMarker below starts at 1.
        const QString name = QString::fromLatin1(kFixtureMarkers[m++]);
        if (p.a1 >= 0)
            markers.AddMarker(
                name, QStringLiteral("1"), p.a1, 0, p.o1, p.a2, 0, p.o2, 0, 0, 0, 0, 0, 0, m, true);
    }
    // The bars are stored as a marker of their own, under set "0" where the real ones have "1".
    // The two colours take the argument after each allele value, which is 0 for a real marker.
    markers.AddMarker(kHapBarMarker,
                      QStringLiteral("0"),
                      0,
                      paternalBar,
                      0,
                      0,
                      maternalBar,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      -2,
                      true);
}

// Builds three generations with four markers and switches the shared settings to show them. The
// settings stay switched after the build, so a later drawing without markers needs
// applyDrawingFixtureSettings again.
void buildMarkersFamily(TPedigree &pedigree,
                        eMarkerPrintTypes printType,
                        bool bars,
                        const char *number)
{
    pedigree.FreeObjects();
    pedigree.setPedigreeNumber(QString::fromLatin1(number));
    TSymbol *gran = person(pedigree, QStringLiteral("Gran"), female, kFirstColumn, kFirstRow);
    TSymbol *grandad =
        person(pedigree, QStringLiteral("Grandad"), male, kFirstColumn + 18, kFirstRow);
    const int parents = kFirstRow + kGenerationRows;
    TSymbol *mum =
        child(pedigree, QStringLiteral("Mum"), female, kFirstColumn, parents, gran, grandad);
    TSymbol *dad = person(pedigree, QStringLiteral("Dad"), male, kFirstColumn + 18, parents);
    const int children = parents + kGenerationRows;
    // Amy, Ben and Cal stand in columns 3, 21 and 39, with Ben exactly between his parents in
    // columns 12 and 30.
    TSymbol *amy =
        child(pedigree, QStringLiteral("Amy"), female, kFirstColumn - 9, children, mum, dad);
    TSymbol *ben =
        child(pedigree, QStringLiteral("Ben"), male, kFirstColumn + 9, children, mum, dad);
    TSymbol *cal =
        child(pedigree, QStringLiteral("Cal"), male, kFirstColumn + 27, children, mum, dad);
    couple(pedigree, gran, grandad, {mum});
    couple(pedigree, mum, dad, {amy, ben, cal});

    // Founder codes 16 to 21 have no colour in the built-in table: the boxes show the general
    // building's codes 11 to 14 and the error code, as a building leaves them before colouring.
    typeIndividual(
        gran, {{3, 11, 5, 12}, {1, 11, 2, 12}, {7, 11, 8, 12}, {4, 11, 4, 12}}, 0x0000FF, 0x00FF00);
    typeIndividual(grandad,
                   {{6, 13, 2, 14}, {3, 13, 3, 14}, {1, 13, 5, 14}, {2, 13, 6, 14}},
                   0xFF0000,
                   0x00FFFF);
    // Each of Mum's pairs is one allele from Grandad and then one from Gran, with the code it has
    // there. Her first pair, 2 with 14 and 3 with 11, is Grandad's second allele and Gran's first.
    // When changing a value, change it in the relatives as well.
    typeIndividual(
        mum, {{2, 14, 3, 11}, {3, 13, 1, 11}, {5, 14, 7, 11}, {6, 14, 4, 11}}, 0xFF0000, 0x0000FF);
    // Dad is typed without known origins, so his codes are 0, and his third marker is left out.
    typeIndividual(
        dad, {{4, 0, 8, 0}, {2, 0, 2, 0}, {-1, 0, 0, 0}, {1, 0, 3, 0}}, 0xFF00FF, 0x808080);
    // The children's codes refer to their own parents and not to the grandparents: the allele 2
    // that has code 14 in Mum has code 11 in Amy. The zeros in the third pair stand where Dad is
    // not typed.
    typeIndividual(
        amy, {{2, 11, 4, 14}, {3, 11, 2, 13}, {5, 11, 0, 0}, {6, 11, 1, 13}}, 0xFF0000, 0xFF00FF);
    // The 9 in the third pair fits neither parent: Mum has 5 and 7, and Dad is not typed there. It
    // is the only allele with code 15, the error code.
    typeIndividual(
        ben, {{3, 12, 8, 13}, {1, 12, 2, 13}, {7, 12, 9, 15}, {4, 12, 3, 14}}, 0x0000FF, 0x808080);
    typeIndividual(
        cal, {{2, 11, 8, 13}, {3, 11, 2, 14}, {5, 11, 0, 0}, {6, 11, 1, 13}}, 0xFF0000, 0x808080);
    QStringList shown;
    for (const char *name : kFixtureMarkers)
        shown << QString::fromLatin1(name);
    pedigree.CurrentMarkers() = shown;

    TViewAttributes &s = settings();
    s.setShowGeneticMarkers(true);
    s.setMarkerPrintType(printType);
    // Selects the set that typeIndividual filed the entries under: "0" holds the haplotype bars,
    // "1" the four markers.
    s.setChromosomeOrSet(bars ? QStringLiteral("0") : QStringLiteral("1"));
}

// Turns the print type and the choice of bars into template arguments, so that each variant is a
// plain function with the signature the fixture table stores.
template <eMarkerPrintTypes printType, bool bars>
void buildMarkersFixture(TPedigree &pedigree, IAnnotationEditor *)
{
    // Indexed by the value of printType, so the names must keep the order of the enumeration. The
    // bars variant does not look here.
    static const char *const numbers[] = {"ALLELES", "SEPARATED", "BOXED"};
    buildMarkersFamily(pedigree, printType, bars, bars ? "BARS" : numbers[int(printType)]);
}

} // namespace

// For callers that choose the look at run time; the pedigree number is the same for every look.
void buildMarkersFamily(TPedigree &pedigree, eMarkerPrintTypes printType, bool bars)
{
    buildMarkersFamily(pedigree, printType, bars, "MARKERS");
}

// Types a whole pedigree with `count` markers that are inherited consistently: individuals without
// a parent on one side draw a value from 1 to 8 there, and the others receive one of that parent's
// two alleles. The same seed and pedigree give the same values with the same standard library. The
// list of current markers is replaced by the new names.
void addGeneratedMarkers(TPedigree &pedigree, int count, std::uint32_t seed, bool stored)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> allele(1, 8);
    std::uniform_int_distribution<int> side(1, 2);
    const int n = pedigree.numSymbols();
    // Parents first: an individual is typed once both of its parents are (or it has none).
    std::vector<bool> typed(std::size_t(n), false);
    // The test for a negative number comes first, because -1 for no parent must not be used as an
    // index.
    const auto ready = [&](int parent) { return parent < 0 || typed[std::size_t(parent)]; };
    QStringList names;
    for (int m = 1; m <= count; ++m)
        names << QStringLiteral("G1S%1").arg(m);
    // Each pass types whoever has become ready, so the order of the individuals in the pedigree
    // does not matter. The limit on passes ends the loop if parents form a circle and nobody in it
    // ever gets ready; those individuals stay untyped.
    for (int done = 0, pass = 0; done < n && pass <= n; ++pass) {
        for (int i = 0; i < n; ++i) {
            TSymbol *symbol = pedigree.getSymbol(i);
            if (typed[std::size_t(i)] || !ready(symbol->DadID()) || !ready(symbol->MumID()))
                continue;
            const TSymbol *father =
                symbol->DadID() >= 0 ? pedigree.getSymbol(symbol->DadID()) : nullptr;
            const TSymbol *mother =
                symbol->MumID() >= 0 ? pedigree.getSymbol(symbol->MumID()) : nullptr;
            for (int m = 0; m < count; ++m) {
                // A parent with the alleles 3 and 5 passes on 3 for side 1 and 5 for side 2. The
                // marker is found by its number within the parent's own list, which relies on the
                // parent having no other markers before these.
                const auto passed = [&](const TSymbol *parent) {
                    return parent ? parent->Markers().getMarker(m)->getAllele(side(random)).allele
                                  : allele(random);
                };
                // Drawn in two statements to fix the order, father first. As arguments of one call
                // the two draws could happen in either order, and the same seed could give
                // different families.
                const int a1 = passed(father);
                const int a2 = passed(mother);
                symbol->Markers().AddMarker(names.at(m),
                                            QStringLiteral("1"),
                                            a1,
                                            0,
                                            0,
                                            a2,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            m + 1,
                                            stored);
            }
            typed[std::size_t(i)] = true;
            ++done;
        }
    }
    pedigree.CurrentMarkers() = names;
}

const std::vector<TDrawingFixture> &drawingFixtures()
{
    // Created once and kept until the program ends, so references and pointers to an entry stay
    // valid. findDrawingFixture looks entries up by the name, so names must be unique.
    static const std::vector<TDrawingFixture> fixtures = {
        {QStringLiteral("showcase"),
         QStringLiteral("every sex, state and mark; 1-7 diagnoses in colour and patterns; "
                        "adoption; user symbols"),
         &buildShowcaseFamily},
        {QStringLiteral("lines"),
         QStringLiteral("every partnership kind and line position, consanguinity, divorce, no "
                        "issue, donors, possible and informal lines, twins, triplets, unknown "
                        "parents, hops"),
         &buildLinesFamily},
        {QStringLiteral("annotated"),
         QStringLiteral("free and anchored annotations in each RTF form the program writes"),
         &buildAnnotatedFamily},
        {QStringLiteral("alleles"),
         QStringLiteral("three typed generations, markers as plain allele values"),
         &buildMarkersFixture<mpText, false>},
        {QStringLiteral("separated"),
         QStringLiteral("the typed family, allele values separated by a bar"),
         &buildMarkersFixture<mpSeparated, false>},
        {QStringLiteral("boxed"),
         QStringLiteral("the typed family, alleles in boxes coloured by their origin, with the "
                        "haplotype status"),
         &buildMarkersFixture<mpBoxed, false>},
        {QStringLiteral("bars"),
         QStringLiteral("the typed family's haplotype bars"),
         &buildMarkersFixture<mpText, true>},
    };
    return fixtures;
}

// Returns the entry whose name matches exactly, upper and lower case included, or null if there is
// none. The pointer leads into the static list, so the caller must not free it.
const TDrawingFixture *findDrawingFixture(const QString &name)
{
    for (const TDrawingFixture &fixture : drawingFixtures())
        if (fixture.name == name)
            return &fixture;
    return nullptr;
}

// ---- a generated family on the grid ----

void buildGeneratedDrawing(TPedigree &pedigree,
                           int persons,
                           std::uint32_t seed,
                           int annotations,
                           IAnnotationEditor *editor)
{
    pedigree.FreeObjects();
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, seed));
    // At least one individual is required, since the number of generations is read from the
    // largest element of a list of this length.
    const int n = pedigree.numSymbols();

    // Generations: founders 0, children one below their lower parent; a spouse who married
    // in stands with the partner.
    std::vector<int> generation(std::size_t(n), -1);
    // Works out a generation by recursion and stores it, so each individual is computed once; -1
    // means not yet known. The reference g stays valid during the recursion because the list is
    // never resized. A mother in generation 0 and a father in 2 put the child in 3, and without
    // parents the -1 below gives 0.
    std::function<int(int)> generationOf = [&](int i) -> int {
        int &g = generation[std::size_t(i)];
        if (g >= 0)
            return g;
        g = 0; // a parent circle, should there be one, stops here
        const TSymbol *s = pedigree.getSymbol(i);
        int parents = -1;
        if (s->MumID() >= 0)
            parents = std::max(parents, generationOf(s->MumID()));
        if (s->DadID() >= 0)
            parents = std::max(parents, generationOf(s->DadID()));
        g = parents + 1;
        return g;
    };
    for (int i = 0; i < n; ++i)
        generationOf(i);
    std::vector<int> partnerOf(std::size_t(n), -1);
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship *rel = pedigree.getRelationship(r);
        if (!rel->Mum() || !rel->Dad())
            continue;
        const int mum = pedigree.indexOfSymbol(rel->Mum());
        const int dad = pedigree.indexOfSymbol(rel->Dad());
        // Here an individual counts as married in when neither parent is known.
        const auto marriedIn = [&](int i) {
            const TSymbol *s = pedigree.getSymbol(i);
            return s->MumID() < 0 && s->DadID() < 0;
        };
        if (marriedIn(mum) && !marriedIn(dad)) {
            // A founder who marries someone of generation 2 moves from 0 to 2. Their children need
            // no correction, as they were already placed one below the lower parent, in 3. Couples
            // where both or neither have parents are left as they are.
            generation[std::size_t(mum)] = generation[std::size_t(dad)];
            partnerOf[std::size_t(mum)] = dad;
        } else if (marriedIn(dad) && !marriedIn(mum)) {
            generation[std::size_t(dad)] = generation[std::size_t(mum)];
            partnerOf[std::size_t(dad)] = mum;
        }
    }

    // Within a generation: under the parents, each spouse beside the partner.
    const int generations = *std::max_element(generation.begin(), generation.end()) + 1;
    std::vector<double> order(std::size_t(n), 0.0);
    std::vector<int> columnOf(std::size_t(n), 0);
    // The generations are taken from the top down because the children's order is worked out from
    // the columns their parents have received.
    for (int g = 0; g < generations; ++g) {
        std::vector<int> members;
        for (int i = 0; i < n; ++i) {
            if (generation[std::size_t(i)] != g)
                continue;
            members.push_back(i);
            const TSymbol *s = pedigree.getSymbol(i);
            if (s->MumID() >= 0 || s->DadID() >= 0) {
                // With only one parent known, a and b are the same individual, so the mean below
                // is simply that parent's column.
                const int a = s->MumID() >= 0 ? s->MumID() : s->DadID();
                const int b = s->DadID() >= 0 ? s->DadID() : s->MumID();
                // Parents in columns 12 and 18 give 15. The tiny share of i keeps siblings in the
                // order of the pedigree: numbers 40 and 41 get 15.000040 and 15.000041.
                order[std::size_t(i)] =
                    (columnOf[std::size_t(a)] + columnOf[std::size_t(b)]) / 2.0 + i * 1e-6;
            } else {
                order[std::size_t(i)] = i;
            }
        }
        // This needs a loop of its own, since the partner may come later in the list than the
        // spouse. The value read is final: only those without parents have an entry in partnerOf,
        // and their partners have parents. The small addition sorts the spouse after the partner.
        for (int i : members)
            if (partnerOf[std::size_t(i)] >= 0)
                order[std::size_t(i)] = order[std::size_t(partnerOf[std::size_t(i)])] + 1e-3;
        std::sort(members.begin(), members.end(), [&](int a, int b) {
            return order[std::size_t(a)] < order[std::size_t(b)];
        });
        // The sorted members take columns 12, 18, 24 and so on. The order values only rank them
        // and are not used as columns, so no two individuals of a generation share a place.
        int col = kFirstColumn;
        for (int i : members) {
            columnOf[std::size_t(i)] = col;
            TSymbol *s = pedigree.getSymbol(i);
            s->setCol(col);
            s->setRow(kFirstRow + g * kGenerationRows);
            col += 6;
        }
    }

    const std::vector<TRtfSample> documents = annotationDocuments();
    for (int a = 0; a < annotations; ++a) {
        // When more annotations are asked for than there are documents, the documents are used
        // again from the first.
        const QByteArray &rtf = documents[std::size_t(a) % documents.size()].rtf;
        // Even numbers stand free, 800 pixels apart: 60, 860, 1660. Odd ones are anchored to
        // individuals spread over the pedigree: with n = 100 and 4 annotations, numbers 1 and 3 go
        // to individuals 20 and 60. Dividing by one more than the count keeps the result below n.
        if (a % 2 == 0)
            addFreeAnnotation(pedigree, rtf, 60 + a * 400, 60, editor);
        else
            addAnchoredAnnotation(pedigree, rtf, (a * n) / (annotations + 1), 30, 40, editor);
    }
}

// ---- annotations ----

std::vector<TRtfSample> hostileDocuments()
{
    // The upper limit for the size of each document in this set. The head opens a group that none
    // of the four closes, so reading them also has to cope with a text that ends early.
    constexpr qsizetype kSixteenMiB = 16 * 1024 * 1024;
    const QByteArray head = "{\\rtf1\\ansi ";
    QByteArray renamed = head + "{\\fonttbl";
    // Every entry defines font 0 again under a new name, so nothing can be taken from the entry
    // before. The table grows to about 1.8 million bytes.
    for (int n = 0; renamed.size() < 1800 * 1000; ++n)
        renamed += "{\\f0 Face " + QByteArray::number(n) + ";}";
    renamed += "}x";
    QByteArray repeated = head + "{\\fonttbl";
    // An entry has 14 bytes. The last one is added at 17 bytes below the limit at the latest,
    // which leaves 3 bytes, enough for the two that close the table and add a letter.
    while (repeated.size() < kSixteenMiB - 16)
        repeated += "{\\f1 Nowhere;}";
    repeated += "}x";
    QByteArray marks = head;
    // The length of the next piece, 5 bytes, is checked before it is added, so the limit is never
    // passed. The loop below does the same with its 2 bytes.
    while (marks.size() + 5 <= kSixteenMiB)
        marks += "\\par ";
    QByteArray lineEnds = head;
    while (lineEnds.size() + 2 <= kSixteenMiB)
        lineEnds += "\\\n";
    return {{QStringLiteral("one font number renamed"), renamed},
            {QStringLiteral("one font entry repeated"), repeated},
            {QStringLiteral("paragraph marks"), marks},
            {QStringLiteral("escaped line ends"), lineEnds}};
}

// Returns the samples in a fixed order that callers rely on: buildAnnotatedFamily places all but
// the last two freely and anchors those two to the children.
std::vector<TRtfSample> annotationDocuments()
{
    return {
        {QStringLiteral("our writer"), ourWriterDocument()},
        {QStringLiteral("rich-edit bullets"),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss\\fcharset0 "
         "Tahoma;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red0\\green128\\blue0;}\r\n"
         "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n\\pard\\b\\f0\\fs20 "
         "To do\\b0\\par\r\n\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0"
         "{\\pntxtb\\'B7}}\\fi-360\\li720\\cf1 Blood sample\\par\r\n{\\pntext\\f1\\'B7\\tab}"
         "Letter to GP\\par\r\n\\pard\\cf0\\i Next visit in May\\i0\\par\r\n}\r\n"},
        {QStringLiteral("Windows-1252 escapes"),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
         "\\viewkind4\\uc1\\pard\\qc\\f0\\fs22 Caf\\'e9 cr\\'e8me br\\'fbl\\'e9e \\'96 "
         "\\'8012\\par "
         "\\'93Gr\\'fc\\'dfe\\'94 \\'85 Se\\'f1or\\par}"},
        {QStringLiteral("unicode with fallbacks"),
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}\\uc1\\pard\\f0\\fs20 Euro \\u8364? "
         "sign\\par{\\uc2 alpha \\u945\\'3f\\'3f beta \\u946??}\\par\\uc0 omega \\u937  end\\par "
         "\\uc1 face \\u-10179?\\u-8704?\\par}"},
        {QStringLiteral("earlier program's note"),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 CentSchbook BT;}"
         "{\\f1\\fnil CentSchbook BT;}}\r\n{\\colortbl ;\\red0\\green0\\blue255;}\r\n\\viewkind4"
         "\\uc1\\pard\\qc\\cf1\\lang2057\\f0\\fs24 Seen in clinic\\par Letter sent\\par or two"
         "\\f1 \r\n\\par }"},
        {QStringLiteral("risk results"),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil "
         "Calibri;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1"
         "\\lang2057\\b\\f0\\fs18 Breast cancer risk\\par 10-year risk: 2.1%\r\n\\par Lifetime "
         "risk: 17.4%\r\n\\par \\f1\r\n\\par }"},
    };
}

// Adds an annotation at a fixed place on the page. Both coordinates are set before copyPosition()
// is called, so that it works on the final place.
TAnnotation *addFreeAnnotation(
    TPedigree &pedigree, const QByteArray &rtf, int x, int y, IAnnotationEditor *editor)
{
    auto annotation = std::make_unique<TAnnotation>(editor);
    placeAnnotation(*annotation, rtf);
    annotation->setPX(x);
    annotation->setPY(y);
    annotation->copyPosition();
    return pedigree.addAnnotation(std::move(annotation));
}

// Adds an annotation that hangs on an individual, given by its position in the pedigree, with dx
// and dy as the deviation from it. No page position is set here.
TAnnotation *addAnchoredAnnotation(TPedigree &pedigree,
                                   const QByteArray &rtf,
                                   int symbol,
                                   int dx,
                                   int dy,
                                   IAnnotationEditor *editor)
{
    auto annotation = std::make_unique<TAnnotation>(editor);
    placeAnnotation(*annotation, rtf);
    annotation->setAnchorToSymbol(symbol);
    annotation->setAnchorXDev(dx);
    annotation->setAnchorYDev(dy);
    return pedigree.addAnnotation(std::move(annotation));
}

// ---- settings and shared state ----

void applyDrawingFixtureSettings(TViewAttributes &settings)
{
    // The parameter hides the function settings() within this body, so only the object passed in
    // is changed. The build functions use settings() itself.
    settings.setResolution(96, 96);
    settings.setScaling(1.0f);
    settings.setOutputInColourForTests(true);
    settings.setShowFirstName(true);
    settings.setShowLastName(false);
    settings.setShowAge(true);
    settings.setShowAgeUpR(true);
    // Off by default; the marker families switch it on while they are built, so applying these
    // settings after such a build would hide the markers again.
    settings.setShowGeneticMarkers(false);
    settings.setShowRomanNumeralsOnPrintout(false);
    // No user symbol type for the drawing as a whole; the individuals with a type of their own
    // switch to it while they draw.
    settings.setSymbolsToUse(-1);
    settings.setShowManifestationBox(true);
    settings.setDrawManifestationBox(true);
    // Works on a copy that is written back at the end, so controls that were already on stay on.
    TDrawingControls controls = settings.DrawingControls();
    controls.include(dcCheckForCrossedLines);
    controls.include(dcShowKinship);
    controls.include(dcShowMarriageNames);
    controls.include(dcShowRelComment);
    controls.include(dcShowCommentOnScreen);
    settings.setDrawingControls(controls);
}

// Resets the manifestation state and the annotation counter, which are kept outside any pedigree.
// The view settings and the user symbol types are not touched here.
void resetDrawingFixtureState()
{
    resetManifestationState();
    resetAnnotationCounter();
}
