#pragma once

#include "foundation/uEnumerations.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TPedigree;

/** The columns of the questionnaire grid; row 0 holds their titles. */
enum eQuestionnaireColumn : int {
    qcRelationship,
    qcFirstNames,
    qcSurname,
    qcSex,
    qcBirth,
    qcAlive,
    qcDeath,
    qcManifestation,
    qcComment,
    qcAge,
    qcMother,
    qcFather,
    qcID,
    kQuestionnaireColumns
};

/** Birth and death certainty of one grid row. */
using TRowCertainties = std::pair<TDateCertainties, TDateCertainties>;

/**
 * The grid a new family is taken in: row 0 the column titles, row 1 the consultand, each further
 * row one relative. Parent cells hold the grid row of the mother or father (0 none). Beside the
 * cells the grid keeps each row's birth and death certainties (entry r - 1 for row r).
 */
class TQuestionnaireGrid
{
public:
    /** Two rows: the titles and an empty consultand row. */
    TQuestionnaireGrid();

    static const QStringList &titles();

    /** Rows, the title row included. */
    int rowCount() const { return int(fCells.size()); }
    /** Cuts or extends to `count` rows (at least 2); new rows are empty. */
    void setRowCount(int count);
    /** Empties every cell below the title row. */
    void clearRows();
    /** Appends an empty row and returns its number. */
    int appendRow();

    QString cell(int row, int column) const { return fCells.at(std::size_t(row)).at(column); }
    void setCell(int row, int column, const QString &text)
    {
        fCells.at(std::size_t(row))[column] = text;
    }

    /** Sized to the row count + 2 at each set-up, new entries empty. */
    std::vector<TRowCertainties> rowCertainties;
    /** The certainties of grid row `row` (1 on), made when missing. */
    TRowCertainties &certaintiesOf(int row);

private:
    std::vector<QStringList> fCells;
};

/** What the questionnaire's consultand box holds when the grid is laid out. */
struct TQuestionnaireCounts
{
    QString surname;
    QString firstNames;
    QString birth;
    /** The sex box's text: "Female", "Male", "Unknown" or what was typed. */
    QString sex;
    int daughters = 0;
    int sons = 0;
    int sisters = 0;
    int brothers = 0;
    int halfSisters = 0;
    int halfBrothers = 0;
    int mothersSiblings = 0;
    int fathersSiblings = 0;
    /** The half-siblings are the father's children (else the mother's). */
    bool fathersChildren = false;
    bool noMaternalRelatives = false;
    bool noPaternalRelatives = false;
};

/**
 * Lays the relatives out from the counts: the consultand, children, siblings, half-siblings,
 * parents, grandparents, the parents' siblings, then the partner and step-partner, with their
 * parent cells filled in. A consultand of unknown sex is laid out as a man, while the sex cell
 * keeps "Unknown". The certainties are sized afresh.
 */
void layOutQuestionnaire(TQuestionnaireGrid &grid, const TQuestionnaireCounts &counts);

/** A completed date text (day or month may be "?") in the process-wide order; invalid when none. */
QDate questionnaireDate(const QString &text);
/** Whole 365.25-day years between two dates, counted positive. */
int wholeYearsBetween(const QDate &from, const QDate &to);

/** One row's values as the record form shows and returns them. */
struct TQuestionnaireRecord
{
    QString first;
    QString surname;
    QString sex;
    QString birth;
    QString alive;
    QString death;
    QString diagnoses;
    QString comment;
    QString age;
    TDateCertainties birthCertainty;
    TDateCertainties deathCertainty;
};

/** Takes the record form's values into `row`, dates marked by their certainties. */
void takeRecord(TQuestionnaireGrid &grid, int row, const TQuestionnaireRecord &record);

/** A row loaded for the record form: the read-only labels and the values. */
struct TQuestionnaireRowLoad
{
    QString relationship;
    QString mother;
    QString father;
    QString id;
    TQuestionnaireRecord values;
};

TQuestionnaireRowLoad loadRecord(TQuestionnaireGrid &grid, int row);

/**
 * Checks every row: dates that can be read, whole numbers in the parent cells, each naming no
 * row or another row of the grid, and no one their own ancestor. The first failure is told to
 * the user and gives false. Reading a date records its certainty for the row.
 */
bool checkQuestionnaireGrid(TQuestionnaireGrid &grid);

/**
 * Draws the grid into the new pedigree: one individual per row (row r at index r - 1), row 1
 * the consultand; the pedigree gets today as its creation date and `surname`, when given, as its
 * name. False when the grid check fails or a row cannot be read; the pedigree may then hold the
 * rows before it.
 */
bool generateQuestionnaireDrawing(TQuestionnaireGrid &grid,
                                  TPedigree &pedigree,
                                  const QString &surname);
