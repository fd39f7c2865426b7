#pragma once

#include "database/uUserTables.h"
#include "dataentry/forms/uSearchWizard.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uScopedInstance.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTableView;
class QUrl;
class TDataConnection;
class TPedigreeDBSource;

namespace Ui {
class TEditPedsForm;
}

/** The search wizard as the pedigree details grid runs it (`asfEdit`). */
using IPedigreeEditWizard = ISearchWizard;
/**
 * The wizard the grid picks its pedigrees with (run type `asfEdit`): the library puts one in
 * place at its start (`TScopedInstance<TPedigreeEditWizardFactory>`). `make` makes the wizard
 * owned by the grid; null when it cannot be made.
 */
struct TPedigreeEditWizardFactory
{
    std::function<std::unique_ptr<IPedigreeEditWizard>(QWidget *owner)> make;
};

/**
 * The values of a statement's parameters in the order they appear: ":param" + i takes entry i
 * of `params` (null past their end).
 */
QVariantList wizardValuesByName(const QString &sql, const QStringList &params);

/** How a column of the pedigree details grid shows and takes its value. */
enum class ePedCellKind {
    pkText,   // text as typed
    pkNumber, // a whole number, shown as it is
    pkFlag,   // a tick, stored as -1 or 0
    pkGroups, // the group membership, a signed 32-bit set of groups 0..31
    pkUser,   // a user id, chosen from the users
    pkStamp   // a stored date and time, shown in local time
};

/** A field of the wizard's edit statement as the grid shows it (grid column = index + 1). */
struct TPedDetailsField
{
    const char *field;
    const char *heading;
    bool lightBlue;
    bool editable;
    ePedCellKind kind;
};
/** The nineteen fields, in the order of the wizard's edit statement. */
const std::vector<TPedDetailsField> &pedDetailsFields();

/**
 * The rows of the pedigree details: the fields as loaded, the values as edited, and the
 * `PedigreeID` each row's number had when it was loaded, which keys its update. The horizontal
 * header names the fields (for sorting by field); TPedDetailsView shows the headings.
 */
class TPedDetailsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TPedDetailsModel(QObject *parent = nullptr);

    /**
     * Runs the statement with its values and reads its rows, then the `PedigreeID` of each row's
     * number. False, empty, when the statement fails (the connection keeps the error).
     */
    bool load(TDataConnection &connection, const QString &sql, const QVariantList &values);
    void clear();

    /** The field's value of a row as edited. */
    QVariant value(int row, int field) const;
    /** The row's number as loaded. */
    QString loadedNumber(int row) const;
    /** The `PedigreeID` the row's number had when loaded; -1 when none was found. */
    int pedigreeID(int row) const;
    /** The fields of the row whose values differ from those loaded. */
    QList<int> changedFields(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct TRow
    {
        QVariantList loaded;
        QVariantList values;
        int pedigreeID = -1;
    };
    std::vector<TRow> fRows;
};

/** The rows as shown: sorted by field through sortClientDataSet, with the grid's headings. */
class TPedDetailsView : public TClientDataSet
{
    Q_OBJECT
public:
    using TClientDataSet::TClientDataSet;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

/** Why the changes of a row were not stored. */
struct TPedDetailsRefusal
{
    int row = -1;
    /** The row's number as loaded. */
    QString number;
    QString reason;
    /** The number was empty or another pedigree's. */
    bool numberRefused = false;
};

/**
 * Stores the changed cells of every row, one UPDATE of the changed columns per row keyed by
 * its `PedigreeID`, all in one transaction. An empty number, a number another pedigree holds,
 * a row whose pedigree is gone or a statement that fails rolls everything back and is answered.
 */
std::optional<TPedDetailsRefusal> applyPedDetails(TDataConnection &connection,
                                                  const TPedDetailsModel &model);

/** The texts of the 32 group entries: the number, else number, name and description. */
QStringList pedGroupEntryTexts(const std::vector<TUserGroupRow> &groups);
/** A group membership as a signed 32-bit number from the ticked groups (bit i = group i). */
qint32 groupMembershipOf(const std::vector<bool> &ticked);

/**
 * The column widths kept in the settings: piece n sets column n; a piece that is not a number
 * gives 16; pieces beyond `columns` are left out; nothing stored gives nothing.
 */
std::vector<int> storedPedGridWidths(const QString &stored, int columns);
/** The widths as kept: each followed by "¬". */
QString pedGridWidthsText(const std::vector<int> &widths);

/** The grid as shown, the headings first, as the exports write it. */
QList<QStringList> pedGridTable(const QAbstractItemModel &shown);
/** Tab-separated lines (CR LF). */
QString pedGridText(const QList<QStringList> &table);
/** Comma-separated lines (CR LF), items quoted where they need it. */
QString pedGridCsv(const QList<QStringList> &table);
/** An HTML page of one table. */
QString pedGridHtml(const QList<QStringList> &table);
/** Writes text as UTF-8 with a byte-order mark; false when the file cannot be written. */
bool writeUtf8WithBom(const QString &fileName, const QString &text);
/** Writes the grid as a workbook of one sheet; false when it cannot be written. */
bool writePedGridWorkbook(const QString &fileName, const QList<QStringList> &table);

/** What opens an exported HTML file in the browser; none installed: the desktop's opener. */
struct TPedGridBrowserGiven
{
    std::function<bool(const QUrl &)> opener;
};

/**
 * Pedigrees picked with the search wizard, their header data edited in one grid and stored by
 * OK (only the changed cells, in one transaction) or dropped by Cancel; the grid is saved as
 * text, CSV, a workbook or HTML, or copied.
 */
class TEditPedsForm : public QDialog
{
    Q_OBJECT
public:
    /** On the open library's pedigree database source (libraryDBSource()). */
    explicit TEditPedsForm(QWidget *parent = nullptr);
    TEditPedsForm(QWidget *parent, TPedigreeDBSource *source);
    ~TEditPedsForm() override;

    /**
     * Runs the wizard and loads the pedigrees it picks. False when the wizard was cancelled (or
     * there is none): the form closes without showing.
     */
    bool FormShow();
    /** Stores the changes; closes with OK, or names the refused row and stays open. */
    void OKBtnClick();
    /** Sorts by the column's field, ascending and descending in turn. */
    void gridTitleClick(int column);
    void saveToFile();
    void saveToExcel();
    void saveToClipboard();
    void saveToCsv();
    void saveToHtml();
    /** Writes the column widths to the settings. */
    void FormClose();

    TPedDetailsModel &model() const { return *fModel; }
    TPedDetailsView &view() const { return *fView; }
    QTableView &grid() const { return *fGrid; }
    /** The group entries and the user ids the editors offer. */
    const QStringList &groupEntries() const { return fGroupEntries; }
    const QStringList &userIDs() const { return fUserIDs; }

    void done(int result) override;

private:
    QString chooseExportFile(const QString &filter, const QString &suffix);
    /** Asks for the file and writes it; a file that cannot be written is told. */
    void saveAs(const QString &filter,
                const QString &suffix,
                const std::function<bool(const QString &)> &write);
    void readPickLists(TDataConnection &connection);

    std::unique_ptr<Ui::TEditPedsForm> fUi;
    TPedigreeDBSource *fSource;
    TPedDetailsModel *fModel = nullptr;
    TPedDetailsView *fView = nullptr;
    QTableView *fGrid = nullptr;
    QLabel *fCount = nullptr;
    QMenu *fPopup = nullptr;
    QStringList fGroupEntries;
    QStringList fUserIDs;
    bool fClosed = false;
};

/** Shows the pedigree details grid modally over the owner, for an administrator only. */
int editPedigreeDetails(QWidget *owner);
