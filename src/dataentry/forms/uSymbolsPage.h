#pragma once

#include "foundation/uEnumerations.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class TPedigree;
class TSymbol;

namespace Ui {
class TSymbolsPage;
}

/**
 * The individual data form's page "Symbols": the symbol marks associated with diseases (those
 * with an analysis tag) in a list, and the individual's own marks in a grid with two ages of
 * onset and their confirmations. Adding or removing a mark writes it at once, with the
 * individual's set of marks; the ages and confirmations of changed rows are written by save()
 * at the form's OK.
 */
class TSymbolsPage : public QWidget
{
    Q_OBJECT

public:
    /** The grid's columns. */
    enum eColumn : int {
        colSymbol,
        colAge1,
        colConfirmed1,
        colAge2,
        colConfirmed2,
        colMark,
        colChanged,
        kColumnCount
    };

    explicit TSymbolsPage(QWidget *parent = nullptr);
    ~TSymbolsPage() override;

    /** Told when a mark was added or removed, so the form counts the set of marks changed. */
    void setSymbolSetChanged(std::function<void()> callback)
    {
        fSymbolSetChanged = std::move(callback);
    }

    /**
     * The form's showing step: reads the marks' associations again, lists the associated marks
     * and puts a row in the grid for each the individual carries. `pedigree` (may be null) gives
     * the marks' meanings and is the family written with the individual's set of marks.
     */
    void showIndividual(TSymbol &sym, TPedigree *pedigree);
    /** Read only: no mark is added or removed and no row edited. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return fReadOnly; }

    /** Adds the mark unless the grid lists its meaning already; true when a row was added. */
    bool addMark(eSymbolTypes mark);
    /** Adds the mark chosen in the list (the add arrow, a double-click or a drop). */
    void addChosenMark();
    /** Removes the mark of the grid's top selected row (the remove arrow). */
    void removeSelectedMark();
    /** The form's OK: the rows marked changed go into the individual and to the database. */
    void save();

    QTableWidget *grid() const;
    QTreeWidget *markList() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString meaningOf(int mark) const;
    void appendRow(const QString &meaning,
                   const QString &age1,
                   bool confirmed1,
                   const QString &age2,
                   bool confirmed2,
                   int mark,
                   bool changed);
    void cellChanged(QTableWidgetItem *item);
    /** Writes the individual's set of marks at once, so that Cancel leaves no row it lacks. */
    void writeSymbolSet();
    /** The top row of the grid's selection, else its current row; -1 for none. */
    int topSelectedRow() const;
    /** The current cell moves to column 1 of the row above the selection, when there is one. */
    void stepAboveSelection();

    std::unique_ptr<Ui::TSymbolsPage> fUi;
    std::function<void()> fSymbolSetChanged;
    TSymbol *fSymbol = nullptr;
    TPedigree *fPedigree = nullptr;
    bool fReadOnly = false;
    /** Set while the page fills its rows: nothing counts as changed. */
    bool fLoading = false;
};
