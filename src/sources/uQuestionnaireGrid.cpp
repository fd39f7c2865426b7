/*
 * Holds the table of relatives a new family is typed into, fills it from a handful of counts, and
 * turns it into individuals of a pedigree. Layout writes one row per relative and links rows by
 * putting row numbers in the Mother and Father cells. The record form then reads and writes single
 * rows through loadRecord and takeRecord. Drawing first runs the grid check, which also records
 * each date's certainty beside the cells, and then makes one symbol per row using those
 * certainties. Row numbers start at 1 below the titles, while certainty entries and pedigree
 * indices start at 0, so conversions subtract one.
 */
#include "uQuestionnaireGrid.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Drawing reads the sex and alive cells by first letter only: F and M choose the sex, anything
// else is sexUnknown, and N in the alive cell means deceased. Changed words must keep those
// initials, and the word for living must not begin with N.
const QString kYes = QStringLiteral("Yes");
const QString kFemale = QStringLiteral("Female");
const QString kMale = QStringLiteral("Male");
const QString kUnknown = QStringLiteral("Unknown");

// Ignores case and looks at the first character only, so "f" and "Female" both match F. Empty text
// matches no letter, and text with a leading space does not match either.
bool startsWithLetter(const QString &text, QChar letter)
{
    return !text.isEmpty() && text.at(0).toUpper() == letter.toUpper();
}

/** A parent cell as a whole number; nothing when it is not one. */
std::optional<int> parentCell(const QString &text)
{
    // Empty text, letters and numbers too large for an int all fail here, so a row without a
    // parent needs an explicit 0. Negative numbers pass, and the caller has to check the range.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

// Splits the text at the process-wide separator and hands the parts on as day, month, year. In the
// US order the text 3, 25, 1960 is passed as 25, 3, 1960; dtEuropean expects the year first, and
// the remaining types are already day first. Anything but three parts gives an invalid date.
QDate questionnaireDate(const QString &text)
{
    const QStringList parts = questionMarksToOnes(text).split(dateSeparator());
    if (parts.size() != 3)
        return {};
    switch (processDateType()) {
    case dtUSA:
        return dateFromPartTexts(parts[1], parts[0], parts[2]);
    case dtEuropean:
        return dateFromPartTexts(parts[2], parts[1], parts[0]);
    case dtUK:
    case dtStandard:
        break;
    }
    return dateFromPartTexts(parts[0], parts[1], parts[2]);
}

// The order of the dates does not matter, and the fraction is cut off, not rounded. From 1 January
// 2000 to 1 January 2020 is 7305 days, which gives exactly 20, while 365 days still give 0. An
// invalid date makes daysTo return 0, and so the result is 0.
int wholeYearsBetween(const QDate &from, const QDate &to)
{
    return int(std::abs(from.daysTo(to)) / 365.25);
}

namespace {

void gridMessage(const QString &title, const QString &instruction, const QString &content, int icon)
{
    showMessageDialog(title, instruction, content, cbOK, 0, icon);
}

// Serves two failures of the grid check with the same wording: a parent cell that is out of range
// or names its own row, and a row found in a circle of ancestors.
void parentMessage(int row)
{
    gridMessage(QStringLiteral("Checking dates and integers"),
                QStringLiteral("The Mum or Dad column of row ") + QString::number(row)
                    + QStringLiteral(" names no other row of the grid"),
                QString(),
                tiError);
}

/** The first row (from 1) that is its own ancestor through the parent cells; 0 for none. */
int rowInACircle(const std::vector<std::array<int, 2>> &parents)
{
    // Three colours: 0 not seen, 1 on the path, 2 done.
    std::vector<int> colour(parents.size(), 0);
    // Depth-first search with its own stack, so a long line of ancestors does not deepen the call
    // stack. Row 0 holds the titles and is left out. Every positive entry in parents must already
    // be below the row count, because it is used as an index unchecked.
    for (std::size_t start = 1; start < parents.size(); ++start) {
        if (colour[start] != 0)
            continue;
        std::vector<std::pair<int, int>> path{{int(start), 0}};
        colour[start] = 1;
        while (!path.empty()) {
            auto &[row, next] = path.back();
            // next counts the parent cells already followed: 0 is the mother, 1 the father, and at
            // 2 both are finished, so the row leaves the path.
            if (next == 2) {
                colour[std::size_t(row)] = 2;
                path.pop_back();
                continue;
            }
            // The increment is stored in the path entry itself, so the search resumes with the
            // other parent when it returns to this row. The references into path must not be used
            // after emplace_back, which may move the entries.
            const int parent = parents[std::size_t(row)][std::size_t(next++)];
            if (parent <= 0)
                continue;
            // A parent still on the path closes a circle, and the row that points back to it is
            // returned. If row 2 has mother 3 and row 3 has father 2, the search goes 2, 3 and
            // returns 3. A parent of colour 2 is merely an ancestor shared by two lines and is
            // passed over.
            if (colour[std::size_t(parent)] == 1)
                return row;
            if (colour[std::size_t(parent)] == 0) {
                colour[std::size_t(parent)] = 1;
                path.emplace_back(parent, 0);
            }
        }
    }
    return 0;
}

} // namespace

// ---- The grid ----

TQuestionnaireGrid::TQuestionnaireGrid()
{
    // The titles must go in first: setRowCount adds only empty rows, and clearRows never touches
    // row 0.
    fCells.push_back(titles());
    setRowCount(2);
}

const QStringList &TQuestionnaireGrid::titles()
{
    // The order must follow eQuestionnaireColumn, since cells are addressed by those values, and
    // there must be one title for each column.
    static const QStringList kTitles = {QStringLiteral("Relationship"),
                                        QStringLiteral("First names"),
                                        QStringLiteral("Surname"),
                                        QStringLiteral("Sex"),
                                        QStringLiteral("Date of birth"),
                                        QStringLiteral("Alive?"),
                                        QStringLiteral("Date of death"),
                                        QStringLiteral("Primary manifestation"),
                                        QStringLiteral("Comment"),
                                        QStringLiteral("Age observed"),
                                        QStringLiteral("Mother"),
                                        QStringLiteral("Father"),
                                        QStringLiteral("ID")};
    return kTitles;
}

// Rows that remain keep their contents, and a count below 2 is raised to 2 so that the titles and
// the consultand row survive. The certainties are not resized here.
void TQuestionnaireGrid::setRowCount(int count)
{
    fCells.resize(std::size_t(std::max(count, 2)), QStringList(kQuestionnaireColumns));
}

void TQuestionnaireGrid::clearRows()
{
    for (std::size_t row = 1; row < fCells.size(); ++row)
        fCells[row] = QStringList(kQuestionnaireColumns);
}

int TQuestionnaireGrid::appendRow()
{
    fCells.emplace_back(kQuestionnaireColumns);
    return rowCount() - 1;
}

// Row r uses entry r - 1, so row must be at least 1. Growing the vector can move its entries, so a
// reference obtained earlier must not be kept across a call for a higher row.
TRowCertainties &TQuestionnaireGrid::certaintiesOf(int row)
{
    if (rowCertainties.size() < std::size_t(row))
        rowCertainties.resize(std::size_t(row));
    return rowCertainties[std::size_t(row - 1)];
}

// ---- Laying out ----

void layOutQuestionnaire(TQuestionnaireGrid &grid, const TQuestionnaireCounts &counts)
{
    // Cutting to two rows drops the old relatives but keeps the old consultand row, which
    // clearRows then empties.
    grid.setRowCount(2);
    grid.clearRows();
    // Empty text has to be tested separately, because startsWithLetter is false for it and it
    // would otherwise count as male. Any other text not beginning with F is laid out as a man.
    const bool consultandIsMale =
        !counts.sex.isEmpty() && !startsWithLetter(counts.sex, QLatin1Char('F'));
    const QString consultandSex = consultandIsMale ? kMale : kFemale;
    // A sex the user did not give is not claimed: the cell keeps "Unknown".
    const QString consultandCell =
        startsWithLetter(counts.sex, QLatin1Char('U')) ? kUnknown : consultandSex;
    const int children = counts.daughters + counts.sons;
    const int halfSiblings = counts.halfSisters + counts.halfBrothers;
    // The parents' rows are worked out before they exist, because children and siblings above them
    // already refer to them. Rows 2 on hold the children and all siblings, so one daughter, one
    // son and one sister take rows 2 to 4 and give mother 5 and father 6. The order and number of
    // the add calls below must match this sum.
    const int mother = 2 + children + counts.sisters + counts.halfSisters + counts.brothers
                       + counts.halfBrothers;
    const int father = mother + 1;
    // Grandparents follow the father in pairs, the maternal pair first. With mother at row 5 the
    // maternal grandmother is 7 and the paternal one 9, or 7 when the maternal relatives are left
    // out. A value of 0 means no such row, and the parent's own cells then hold 0.
    const int maternalGrandmother = counts.noMaternalRelatives ? 0 : mother + 2;
    const int paternalGrandmother =
        counts.noPaternalRelatives ? 0 : (counts.noMaternalRelatives ? mother + 2 : mother + 4);

    // Row 1 exists already and is only filled, whereas add appends a row first. The ID cell
    // repeats the row number, the same number that parent cells refer to.
    const auto fill = [&grid](int row,
                              const QString &relationship,
                              const QString &sex,
                              const QString &surname,
                              int mum,
                              int dad) {
        grid.setCell(row, qcRelationship, relationship);
        grid.setCell(row, qcSex, sex);
        grid.setCell(row, qcSurname, surname);
        grid.setCell(row, qcAlive, kYes);
        grid.setCell(row, qcMother, QString::number(mum));
        grid.setCell(row, qcFather, QString::number(dad));
        grid.setCell(row, qcID, QString::number(row));
    };
    const auto add = [&](const QString &relationship,
                         const QString &sex,
                         const QString &surname,
                         int mum,
                         int dad) {
        const int row = grid.appendRow();
        fill(row, relationship, sex, surname, mum, dad);
        return row;
    };
    const auto addNumbered = [&](int count,
                                 const QString &relationship,
                                 const QString &sex,
                                 const QString &surname,
                                 int mum,
                                 int dad) {
        for (int n = 1; n <= count; ++n)
            add(relationship + QLatin1Char(' ') + QString::number(n), sex, surname, mum, dad);
    };

    fill(1, QStringLiteral("Consultand"), consultandCell, counts.surname, mother, father);
    grid.setCell(1, qcFirstNames, counts.firstNames);
    grid.setCell(1, qcBirth, counts.birth);

    // The partner's row comes last and is not known yet, so -1 stands in for it in the children's
    // cells until resolve replaces it. The consultand, always row 1, takes the other parent cell.
    const int childMum = consultandIsMale ? -1 : 1;
    const int childDad = consultandIsMale ? 1 : -1;
    addNumbered(counts.daughters, QStringLiteral("Daughter"), kFemale, counts.surname, childMum, childDad);
    addNumbered(counts.sons, QStringLiteral("Son"), kMale, counts.surname, childMum, childDad);
    addNumbered(counts.sisters, QStringLiteral("Sister"), kFemale, counts.surname, mother, father);
    // The shared parent is known already; -2 stands in for the step-partner, kept distinct from -1
    // so that the two cannot be mixed up when they are resolved in the same column.
    const int halfMum = counts.fathersChildren ? -2 : mother;
    const int halfDad = counts.fathersChildren ? father : -2;
    addNumbered(counts.halfSisters, QStringLiteral("Half-sister"), kFemale, counts.surname, halfMum, halfDad);
    addNumbered(counts.brothers, QStringLiteral("Brother"), kMale, counts.surname, mother, father);
    addNumbered(counts.halfBrothers, QStringLiteral("Half-brother"), kMale, counts.surname, halfMum, halfDad);

    add(QStringLiteral("Mother"),
        kFemale,
        counts.surname,
        maternalGrandmother,
        maternalGrandmother == 0 ? 0 : maternalGrandmother + 1);
    add(QStringLiteral("Father"),
        kMale,
        counts.surname,
        paternalGrandmother,
        paternalGrandmother == 0 ? 0 : paternalGrandmother + 1);
    if (!counts.noMaternalRelatives) {
        add(QStringLiteral("Mother's mother"), kFemale, QString(), 0, 0);
        add(QStringLiteral("Mother's father"), kMale, QString(), 0, 0);
    }
    if (!counts.noPaternalRelatives) {
        add(QStringLiteral("Father's mother"), kFemale, counts.surname, 0, 0);
        add(QStringLiteral("Father's father"), kMale, counts.surname, 0, 0);
    }
    if (!counts.noMaternalRelatives)
        addNumbered(counts.mothersSiblings,
                    QStringLiteral("Mother's sibling"),
                    kFemale,
                    QString(),
                    maternalGrandmother,
                    maternalGrandmother + 1);
    if (!counts.noPaternalRelatives)
        addNumbered(counts.fathersSiblings,
                    QStringLiteral("Father's sibling"),
                    kFemale,
                    counts.surname,
                    paternalGrandmother,
                    paternalGrandmother + 1);

    // Replaces a placeholder throughout one column. It must run for each placeholder in use, since
    // the grid check refuses negative parent cells.
    const auto resolve = [&grid](int column, int placeholder, int row) {
        for (int r = 1; r < grid.rowCount(); ++r)
            if (grid.cell(r, column) == QString::number(placeholder))
                grid.setCell(r, column, QString::number(row));
    };
    // All the children share one partner, of the sex opposite to the one the consultand is laid
    // out with. For a male consultand the partner's row goes into the Mother cells, for a female
    // one into the Father cells.
    if (children > 0) {
        const int partner =
            add(QStringLiteral("partner"), consultandIsMale ? kFemale : kMale, QString(), 0, 0);
        resolve(consultandIsMale ? qcMother : qcFather, -1, partner);
    }
    if (halfSiblings > 0) {
        const int stepPartner = add(QStringLiteral("Step-partner"),
                                    counts.fathersChildren ? kFemale : kMale,
                                    QString(),
                                    0,
                                    0);
        resolve(counts.fathersChildren ? qcMother : qcFather, -2, stepPartner);
    }
    // Done after the last row is added, so that the size fits the finished grid, and by assign, so
    // that no certainty of an earlier layout remains.
    grid.rowCertainties.assign(std::size_t(grid.rowCount() + 2), TRowCertainties());
}

// ---- The record form's steps ----

void takeRecord(TQuestionnaireGrid &grid, int row, const TQuestionnaireRecord &record)
{
    // Relationship, parent cells and ID are left alone, as the form only shows them. Each
    // certainty is stored along with its marked date text, so that the two agree when loadRecord
    // reads the row again.
    TRowCertainties &certainties = grid.certaintiesOf(row);
    grid.setCell(row, qcFirstNames, record.first);
    grid.setCell(row, qcSurname, record.surname);
    grid.setCell(row, qcSex, record.sex);
    grid.setCell(row, qcBirth, markUncertainDateParts(record.birth, record.birthCertainty));
    certainties.first = record.birthCertainty;
    grid.setCell(row, qcAlive, record.alive);
    grid.setCell(row, qcDeath, markUncertainDateParts(record.death, record.deathCertainty));
    certainties.second = record.deathCertainty;
    grid.setCell(row, qcManifestation, record.diagnoses);
    grid.setCell(row, qcComment, record.comment);
    grid.setCell(row, qcAge, record.age);
}

TQuestionnaireRowLoad loadRecord(TQuestionnaireGrid &grid, int row)
{
    // The grid is not const because asking for the certainties may add missing entries. The dates
    // are returned as they stand in the cells, including the marks takeRecord put there.
    const TRowCertainties &certainties = grid.certaintiesOf(row);
    TQuestionnaireRowLoad load;
    load.relationship = grid.cell(row, qcRelationship);
    load.mother = grid.cell(row, qcMother);
    load.father = grid.cell(row, qcFather);
    load.id = grid.cell(row, qcID);
    TQuestionnaireRecord &values = load.values;
    values.sex = grid.cell(row, qcSex);
    values.first = grid.cell(row, qcFirstNames);
    values.surname = grid.cell(row, qcSurname);
    values.birth = grid.cell(row, qcBirth);
    values.alive = grid.cell(row, qcAlive);
    values.death = grid.cell(row, qcDeath);
    values.diagnoses = grid.cell(row, qcManifestation);
    values.comment = grid.cell(row, qcComment);
    values.age = grid.cell(row, qcAge);
    values.birthCertainty = certainties.first;
    values.deathCertainty = certainties.second;
    return load;
}

// ---- The grid check ----

bool checkQuestionnaireGrid(TQuestionnaireGrid &grid)
{
    const int rows = grid.rowCount();
    std::vector<std::array<int, 2>> parents(std::size_t(rows), {0, 0});
    // Stops at the first failure, so the certainties of later rows are then not refreshed. The
    // parents are gathered along the way, because the search for circles needs the whole table
    // with every entry in range.
    for (int row = 1; row < rows; ++row) {
        TRowCertainties &certainties = grid.certaintiesOf(row);
        const std::pair<int, TDateCertainties *> dates[] = {{qcBirth, &certainties.first},
                                                             {qcDeath, &certainties.second}};
        for (const auto &[column, certainty] : dates) {
            // A working copy is checked, so the cell keeps the text the user typed. Only the
            // certainty reaches the grid, through the pointer; an empty date leaves the stored
            // certainty as it was.
            QString text = grid.cell(row, column);
            if (text.isEmpty() || checkDateText(text, *certainty, true))
                continue;
            gridMessage(QStringLiteral("Checking entries in grid"),
                        (column == qcBirth ? QStringLiteral("Date of birth in row for ")
                                           : QStringLiteral("Date of death in row for "))
                            + grid.cell(row, qcRelationship),
                        QStringLiteral("Please check the date format."),
                        tiWarning);
            return false;
        }
        const std::optional<int> dad = parentCell(grid.cell(row, qcFather));
        const std::optional<int> mum = parentCell(grid.cell(row, qcMother));
        if (!dad || !mum) {
            gridMessage(QStringLiteral("Checking dates and integers"),
                        QStringLiteral("Invalid character in Mum or Dad columns for row ")
                            + QString::number(row),
                        QString(),
                        tiError);
            return false;
        }
        // 0 is allowed and means no parent. In a grid with a row count of 7 the valid parents are
        // 1 to 6, without the row itself. A leftover -1 or -2 fails here too.
        for (const int parent : {*mum, *dad})
            if (parent < 0 || parent >= rows || parent == row) {
                parentMessage(row);
                return false;
            }
        parents[std::size_t(row)] = {*mum, *dad};
    }
    // Runs only after every row has passed the range check, which is what lets the search index by
    // parent without checks of its own.
    if (const int row = rowInACircle(parents); row != 0) {
        parentMessage(row);
        return false;
    }
    return true;
}

// ---- Generate drawing ----

namespace {

/** Reads a grid date into `date`; false (after telling the user) when it cannot be read. */
bool readGridDate(const QString &cell,
                  TDateCertainties certainty,
                  TRezuzDate &date,
                  const QString &failure)
{
    // An empty cell is no failure: the date is left untouched and the row goes on.
    if (cell.isEmpty())
        return true;
    QString text = cell;
    TDateCertainties read;
    // The text is checked again because checkDateText works on the copy that questionnaireDate
    // then reads. The certainty found here is dropped in favour of the one the caller passes from
    // the grid.
    const QDate value = checkDateText(text, read, true) ? questionnaireDate(text) : QDate();
    if (!value.isValid()) {
        gridMessage(QStringLiteral("Checking entries in grid"),
                    failure,
                    QStringLiteral("Please check the date format."),
                    tiWarning);
        return false;
    }
    date.setAsDateTime(value);
    date.setCertainty(certainty);
    return true;
}

/** The number an age line starts with; 0 for none. */
int leadingNumber(const QString &line)
{
    qsizetype end = 0;
    // isDigit also accepts digits of other scripts, so the limit of 128 keeps to 0 to 9.
    while (end < line.size() && line.at(end).isDigit() && line.at(end).unicode() < 128)
        ++end;
    // At most nine digits are read, since 999999999 still fits an int. "45 years" gives 45, and
    // "about 45" gives 0.
    return end == 0 ? 0 : line.left(std::min<qsizetype>(end, 9)).toInt();
}

// Names are separated by a semicolon and a space. A name for which the lookup gives a negative
// number is passed over without a message, and the remaining names are still added.
void giveDiagnoses(TSymbol &ind, const QString &cell)
{
    if (cell.isEmpty())
        return;
    for (QString name : cell.split(QStringLiteral("; "))) {
        const int disease = Manifestations().findByName(name, -1, 0, true, -1, QString());
        if (disease < 0)
            continue;
        int index = -1;
        bool changed = false;
        ind.addManifestation(disease, 0, 0, 0, 0, index, changed, -1);
    }
}

// Needs the manifestations to be in place, since ages are matched to them by position. With two
// manifestations, "40 & 52 & 60" gives the first 40 and the second 52 as age 1, and then 60 to the
// second as age 2. Further lines reach only setAge, which is called for every line, so its last
// call carries the last line's number.
void giveAges(TSymbol &ind, const QString &cell)
{
    if (cell.isEmpty())
        return;
    const QStringList lines = QString(cell).replace(QLatin1Char('&'), QLatin1Char('\n')).split(
        QLatin1Char('\n'));
    const int diagnoses = ind.numManifestations();
    for (int j = 0; j < int(lines.size()); ++j) {
        // Trimming matters because splitting "40 & 52" leaves a space before 52, and leadingNumber
        // would then give 0.
        const QString line = lines[j].trimmed();
        ind.setAge(leadingNumber(line));
        const int code = textToAgeCode(line);
        if (j < diagnoses)
            ind.getManifestation(j)->ManifestationStatus().setAgeDiagnosed(1, code);
        else if (j > 0 && j == diagnoses)
            ind.getManifestation(j - 1)->ManifestationStatus().setAgeDiagnosed(2, code);
    }
}

} // namespace

bool generateQuestionnaireDrawing(TQuestionnaireGrid &grid,
                                  TPedigree &pedigree,
                                  const QString &surname)
{
    // Besides refusing a bad grid before the pedigree is touched, this refreshes the date
    // certainties that the loop below hands to the symbols.
    if (!checkQuestionnaireGrid(grid))
        return false;
    pedigree.DateCreated().setAsDateTime(clockToday());
    if (!surname.isEmpty())
        pedigree.setName(surname);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const QString relationship = grid.cell(row, qcRelationship);
        const TRowCertainties &certainties = grid.certaintiesOf(row);
        // Rows are added in grid order, so the pedigree must start without individuals for row r
        // to land at index r - 1. A return of false further down leaves the symbols added so far
        // in the pedigree, and the caller has to deal with them.
        TSymbol &ind = *pedigree.addSymbol();
        ind.setIndividualID(QString::number(row));
        ind.clearDBIDs();
        if (!readGridDate(grid.cell(row, qcBirth),
                          certainties.first,
                          ind.DOB(),
                          QStringLiteral("Error in date of birth in row for ") + relationship)
            || !readGridDate(grid.cell(row, qcDeath),
                             certainties.second,
                             ind.DOD(),
                             QStringLiteral("Error in date of death in row for ") + relationship))
            return false;
        // A date of death is enough to make the individual deceased, even while the alive cell
        // still says "Yes" from the layout. The alive cell can add that state further down but
        // does not take it away.
        if (!grid.cell(row, qcDeath).isEmpty())
            ind.setIndState(Deceased);
        const std::optional<int> dad = parentCell(grid.cell(row, qcFather));
        const std::optional<int> mum = parentCell(grid.cell(row, qcMother));
        if (!dad || !mum) {
            gridMessage(QStringLiteral("Pedigree questionnaire"),
                        QStringLiteral("Invalid character in Mum or Dad columns for row ")
                            + QString::number(row),
                        QString(),
                        tiError);
            return false;
        }
        // Turns a grid row into a pedigree index: father 6 becomes 5, and 0 becomes -1 for none.
        // The parent's row may come after the child's, so the index can name a symbol that is
        // added later in the loop.
        ind.setDadID(*dad > 0 ? *dad - 1 : -1);
        ind.setMumID(*mum > 0 ? *mum - 1 : -1);
        const QString sex = grid.cell(row, qcSex);
        if (startsWithLetter(sex, QLatin1Char('F')))
            ind.setSex(female);
        else if (startsWithLetter(sex, QLatin1Char('M')))
            ind.setSex(male);
        else
            ind.setSex(sexUnknown);
        // The layout fills in surnames for relatives nobody has named yet, so the surname is taken
        // over only when there is a first name.
        ind.setFirstName(grid.cell(row, qcFirstNames));
        if (!ind.FirstName().isEmpty())
            ind.setLastName(grid.cell(row, qcSurname));
        if (startsWithLetter(grid.cell(row, qcAlive), QLatin1Char('N')))
            ind.setIndState(Deceased);
        // Row 1 is the consultand by the layout's rule, and no other row is registered as a
        // proband.
        if (row == 1) {
            ind.setProbandStatus(consultand);
            ind.setProbandPos(settings().defaultProbandPos());
            pedigree.addProband(&ind);
        }
        // Must come before giveAges, which counts the manifestations added here.
        giveDiagnoses(ind, grid.cell(row, qcManifestation));
        // The pair \r\n stands first in the pattern so that it counts as one line break; otherwise
        // it would leave an empty line between the two characters.
        if (const QString comment = grid.cell(row, qcComment); !comment.isEmpty())
            ind.AdditionalInfo().append(
                comment.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
        giveAges(ind, grid.cell(row, qcAge));
    }
    return true;
}
