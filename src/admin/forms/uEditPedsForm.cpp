/*
 * Lets an administrator search for pedigrees, edit their details in a grid, export the grid and
 * store the changes in one transaction. A wizard supplies the query, TPedDetailsModel keeps each
 * row twice, as loaded and as edited, and TPedDetailsView sorts it and supplies the headings that
 * are shown and exported. OK passes the model to applyPedDetails, which writes just the fields
 * that differ, and the first refusal rolls back the transaction begun for them. The field table
 * returned by pedDetailsFields ties it all together: its positions serve as model columns, as the
 * delegate's key to a cell's kind and as the order of the stored widths. FormShow must run before
 * the dialog is shown, and FormClose keeps the column widths once, whichever way the form ends.
 */
#include "admin/forms/uEditPedsForm.h"

#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uUserLogsForm.h"
#include "admin/uUserAdministration.h"
#include "database/uConnectionTransaction.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"
#include "ui_uEditPedsForm.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

constexpr int kHelpContext = 5000;
// One group for each bit of a 32-bit membership value; the bit shifts in the delegate and in
// groupMembershipOf rely on this limit.
constexpr int kGroups = 32;
constexpr int kGridColumns = 20; // the fixed column and the nineteen fields
constexpr int kFixedColumnWidth = 20;
// The width given to a stored piece that is no number, so that the pieces after it keep their
// columns.
constexpr int kUnreadableWidth = 16;
// The most characters an Excel cell can hold; the workbook library refuses a longer string with an
// error, which would fail the whole export.
constexpr qsizetype kLongestCellText = 32767;
const QString kFormTitle = QStringLiteral("Edit Pedigree Details Form");
const QString kWidthsSection = QStringLiteral("PedGridCols");
const QString kWidthsKey = QStringLiteral("PedGridsCols");
// Ends each stored width, the last one included, so it is a terminator and not a separator.
const QChar kWidthEnd(0x00AC); // "¬"
// Colour value 15990195 of the columns that cannot be edited.
const QColor kLightBlue(0xB3, 0xFD, 0xF3);

// The index is not checked here, so callers must pass a position within pedDetailsFields.
const TPedDetailsField &fieldAt(int field)
{
    return pedDetailsFields()[size_t(field)];
}

bool isStoredTrue(const QVariant &value)
{
    return TPedigreeDataModule::asBool(value);
}

/** Whether an edited value differs from the one loaded: texts compared, ticks as ticks. */
bool differs(ePedCellKind kind, const QVariant &loaded, const QVariant &value)
{
    // A tick can be stored in more than one form, while an edit writes -1 or 0. Comparing truth
    // values keeps a loaded true and an edited -1 from counting as a change.
    if (kind == ePedCellKind::pkFlag)
        return isStoredTrue(loaded) != isStoredTrue(value);
    // A null and an empty text both give an empty string, so opening and leaving a null cell is no
    // change.
    return loaded.toString() != value.toString();
}

/** The value an UPDATE binds for a field. */
QVariant storedValue(ePedCellKind kind, const QVariant &value)
{
    // A ticked flag is bound as -1 and an unticked one as 0. Clearing a text binds NULL instead of
    // an empty string, and a null number stays NULL, whereas a text that is no number would become
    // 0 through toInt.
    switch (kind) {
    case ePedCellKind::pkFlag:
        return isStoredTrue(value) ? -1 : 0;
    case ePedCellKind::pkGroups:
    case ePedCellKind::pkNumber:
        return value.isNull() ? QVariant() : QVariant(value.toInt());
    default:
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
    }
}

/** The editors of the group membership (the 32 groups, ticked) and of a user id. */
class TPedCellDelegate final : public QStyledItemDelegate
{
public:
    // Keeps a reference to the form, which must outlive the delegate. The pick lists are asked for
    // each time an editor opens, so lists read after construction are still used.
    TPedCellDelegate(const TEditPedsForm &form, QObject *parent)
        : QStyledItemDelegate(parent)
        , fForm(form)
    {}

    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        switch (kindOf(index)) {
        case ePedCellKind::pkGroups: {
            auto *list = new QListWidget(parent);
            list->setObjectName(QStringLiteral("lst1"));
            // Row i of the list stands for bit i of the membership. setEditorData and setModelData
            // both count on this, so no entry may be left out or moved.
            for (const QString &text : fForm.groupEntries()) {
                auto *item = new QListWidgetItem(text, list);
                // An entry without text keeps its row, so later rows still match their bits, but
                // it is disabled and the user cannot tick it.
                item->setFlags(text.isEmpty() ? Qt::ItemIsUserCheckable
                                              : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                item->setCheckState(Qt::Unchecked);
            }
            return list;
        }
        case ePedCellKind::pkUser: {
            auto *combo = new QComboBox(parent);
            // Editable, so a user id that is not in the list can still be shown and typed.
            combo->setEditable(true);
            combo->addItems(fForm.userIDs());
            return combo;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QListWidget *>(editor)) {
            // Read as signed and tested as unsigned, so that bit 31 works like the others. The
            // value 5 ticks rows 0 and 2, and -2147483648 ticks row 31 alone.
            const quint32 groups = quint32(index.data(Qt::EditRole).toInt());
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState((groups >> i) & 1u ? Qt::Checked : Qt::Unchecked);
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *list = qobject_cast<QListWidget *>(editor)) {
            // Collected in row order, the order in which groupMembershipOf turns positions into
            // bits.
            std::vector<bool> ticked;
            for (int i = 0; i < list->count(); ++i)
                ticked.push_back(list->item(i)->checkState() == Qt::Checked);
            model->setData(index, groupMembershipOf(ticked));
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // The cell is too small for a list of groups, so this editor ignores the cell's size and
        // takes only its top left corner.
        if (qobject_cast<QListWidget *>(editor)) {
            // The group list drops down from the cell.
            editor->setGeometry(QRect(option.rect.topLeft(), QSize(100, 200)));
            return;
        }
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }

private:
    static ePedCellKind kindOf(const QModelIndex &index)
    {
        // The column of the view is used directly as the field number, so the view must keep the
        // columns in the order of the field table. A column outside the table gets the plain text
        // editor.
        return index.column() >= 0 && index.column() < int(pedDetailsFields().size())
                   ? fieldAt(index.column()).kind
                   : ePedCellKind::pkText;
    }

    const TEditPedsForm &fForm;
};

// The text of a cell as the exports write it. Flags have no display text in the model, so the
// check state is asked first and becomes "True" or "False"; the other cells give the text the grid
// shows.
QString cellText(const QAbstractItemModel &model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    const QVariant check = model.data(index, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    return model.data(index, Qt::DisplayRole).toString();
}

bool isPlainWholeNumber(const QString &text, double &value)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // Only a text that reads back exactly as it was counts as a number. "007" parses to 7, which
    // prints as "7", so it stays text and keeps its zeros in the workbook. The limit of 2^53 is
    // there because a double cannot hold every whole number beyond it.
    if (!ok || QString::number(number) != text || qAbs(number) > (qlonglong(1) << 53))
        return false;
    value = double(number);
    return true;
}

} // namespace

// ---- The fields ----

const std::vector<TPedDetailsField> &pedDetailsFields()
{
    using K = ePedCellKind;
    // The order is part of the contract. Position 0 must stay UserPedigreeID, because
    // loadedNumber, the id lookup in load and the uniqueness check in applyPedDetails address it
    // by number. Moving a field also shifts the stored column widths, and the number of entries
    // must stay one less than kGridColumns. Of the two switches the first is the blue background
    // and the second whether the cell can be edited; the check-out date and user have neither.
    static const std::vector<TPedDetailsField> fields{
        {"UserPedigreeID", "Pedigree ID", false, true, K::pkText},
        {"PedigreeName", "Pedigree Name", false, true, K::pkText},
        {"DateCreated", "Date Created", true, false, K::pkText},
        {"DateSaved", "Date Saved", true, false, K::pkText},
        {"Author", "Author", true, false, K::pkText},
        {"ReviewDate", "Review Date", false, true, K::pkText},
        {"ReviewBy", "Review By", false, true, K::pkUser},
        {"ReviewReason", "Review Reason", false, true, K::pkText},
        {"GroupMembership", "Group Membership", false, true, K::pkGroups},
        {"Comments", "Comments", false, true, K::pkText},
        {"PedigreeSize", "Pedigree Size", true, false, K::pkNumber},
        {"IsLocked", "Is Locked", false, true, K::pkFlag},
        {"LockedBy", "Locked By", true, false, K::pkUser},
        {"LockDateTime", "Lock Date & Time", true, false, K::pkStamp},
        {"CheckedOut", "Checked Out", false, true, K::pkFlag},
        {"CheckedOutDate", "Checked Out Date", false, false, K::pkStamp},
        {"CheckedOutBy", "Checked Out By", false, false, K::pkUser},
        {"ConsanguinityChecked", "Consanguinity Checked", false, true, K::pkFlag},
        {"IsInUse", "Is In Use", true, false, K::pkNumber},
    };
    return fields;
}

// ---- The rows ----

TPedDetailsModel::TPedDetailsModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// Replaces all rows with the result of the query. When the statement fails, the model is left
// empty and false is returned; the old rows do not come back.
bool TPedDetailsModel::load(TDataConnection &connection,
                            const QString &sql,
                            const QVariantList &values)
{
    // Each way out below must reach endResetModel, or the attached views would stay in the middle
    // of a reset.
    beginResetModel();
    fRows.clear();
    TStatementResult result = connection.run(sql, values, eStatementUse::suForwardOnly);
    if (!result.ok()) {
        endResetModel();
        return false;
    }
    const QSqlRecord record = result.query.record();
    std::vector<int> columns;
    // The columns are found by name, so the query may return them in any order. A field missing
    // from the result gets -1 here and a null value in each row.
    for (const TPedDetailsField &field : pedDetailsFields())
        columns.push_back(record.indexOf(QLatin1String(field.field)));
    while (result.query.next()) {
        TRow row;
        for (const int column : columns)
            row.loaded << (column >= 0 ? result.query.value(column) : QVariant());
        // Both copies start out equal; setData changes only the second, and changedFields reports
        // where they differ.
        row.values = row.loaded;
        fRows.push_back(std::move(row));
    }
    // Each row is keyed by the pedigree its number named when it was read.
    for (TRow &row : fRows) {
        TStatementResult id = connection.run(
            QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = :param0;"),
            {row.loaded.value(0)});
        // The id is kept apart from the pedigree number, so the right row is still written after
        // the user edits that number. A failed or empty lookup does not stop the load.
        if (id.ok() && id.query.next())
            row.pedigreeID = id.query.value(0).toInt();
    }
    endResetModel();
    return true;
}

void TPedDetailsModel::clear()
{
    beginResetModel();
    fRows.clear();
    endResetModel();
}

// The value as edited so far; null for a row or field out of range.
QVariant TPedDetailsModel::value(int row, int field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return fRows[size_t(row)].values.value(field);
}

// The number as it was read, not as edited, so that a message names the pedigree by the number it
// has in the database.
QString TPedDetailsModel::loadedNumber(int row) const
{
    return row >= 0 && row < rowCount() ? fRows[size_t(row)].loaded.value(0).toString() : QString();
}

// A negative result means that no pedigree is known for the row, and applyPedDetails refuses to
// store changes to it.
int TPedDetailsModel::pedigreeID(int row) const
{
    return row >= 0 && row < rowCount() ? fRows[size_t(row)].pedigreeID : -1;
}

// Compares the two copies anew on each call, so a value edited and then set back to what was
// loaded is no longer listed. The numbers come in ascending order, with the pedigree number first
// when it changed.
QList<int> TPedDetailsModel::changedFields(int row) const
{
    QList<int> changed;
    if (row < 0 || row >= rowCount())
        return changed;
    const TRow &stored = fRows[size_t(row)];
    for (int field = 0; field < columnCount(); ++field)
        if (differs(fieldAt(field).kind, stored.loaded.value(field), stored.values.value(field)))
            changed << field;
    return changed;
}

int TPedDetailsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent must give 0, here and in columnCount.
    return parent.isValid() ? 0 : int(fRows.size());
}

int TPedDetailsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(pedDetailsFields().size());
}

QVariant TPedDetailsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TPedDetailsField &field = fieldAt(index.column());
    const QVariant stored = fRows[size_t(index.row())].values.value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A flag is shown by its tick box alone, without a text beside it.
        if (field.kind == ePedCellKind::pkFlag)
            return {};
        if (field.kind == ePedCellKind::pkStamp)
            return userLogTimeText(stored);
        return stored.toString();
    // The stored value unformatted. The view sorts by this role, and the delegate fills its
    // editors from it.
    case Qt::EditRole:
        return stored;
    case Qt::CheckStateRole:
        if (field.kind == ePedCellKind::pkFlag)
            return isStoredTrue(stored) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        return field.lightBlue ? QVariant(kLightBlue) : QVariant();
    default:
        return {};
    }
}

QVariant TPedDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TPedDetailsField &field = fieldAt(section);
    // The model names its columns by database field, and gridTitleClick sorts by the same names.
    // TPedDetailsView puts the readable heading in their place.
    if (role == Qt::DisplayRole)
        return QLatin1String(field.field);
    if (role == TClientDataSet::kFieldTypeRole) {
        // Date stamps count as text here, while flags and group memberships count as whole
        // numbers.
        const bool text = field.kind == ePedCellKind::pkText || field.kind == ePedCellKind::pkUser
                          || field.kind == ePedCellKind::pkStamp;
        return text ? int(QMetaType::QString) : int(QMetaType::Int);
    }
    return {};
}

Qt::ItemFlags TPedDetailsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TPedDetailsField &field = fieldAt(index.column());
    // An editable flag is made checkable instead of editable, so it is toggled in place and no
    // text editor opens over it.
    if (field.editable)
        flags |= field.kind == ePedCellKind::pkFlag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool TPedDetailsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Fields marked as not editable are refused here too, so they cannot be changed through the
    // model by code that bypasses the grid.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const TPedDetailsField &field = fieldAt(index.column());
    QVariant taken;
    if (field.kind == ePedCellKind::pkFlag) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // A click on the tick box passes a Qt check state, whereas other callers pass a stored
        // truth value under the edit role; each is read in its own way.
        const bool ticked =
            role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : isStoredTrue(value);
        taken = ticked ? -1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (field.kind == ePedCellKind::pkGroups) {
        bool ok = false;
        // Read as 64 bits and then narrowed, so that a membership given as an unsigned number is
        // accepted too: 2147483648 becomes -2147483648, which is bit 31 alone.
        const qint32 groups = qint32(value.toLongLong(&ok));
        if (!ok)
            return false;
        taken = groups;
    } else {
        // Kept as text even when it is empty; storedValue turns an empty text into NULL when it is
        // bound.
        taken = value.toString();
    }
    // Only the edited copy is written. The loaded copy must stay as read, or the change would not
    // be found when storing.
    fRows[size_t(index.row())].values[index.column()] = taken;
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant TPedDetailsView::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the displayed heading is replaced; the other roles go through to the underlying model.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < int(pedDetailsFields().size()))
        return QLatin1String(pedDetailsFields()[size_t(section)].heading);
    return TClientDataSet::headerData(section, orientation, role);
}

// ---- Storing ----

std::optional<TPedDetailsRefusal> applyPedDetails(TDataConnection &connection,
                                                  const TPedDetailsModel &model)
{
    const QSqlDatabase db = connection.database();
    // When no transaction could be begun here, this function neither commits nor rolls back, and
    // leaves both to whoever holds the connection.
    const bool began = connection.beginTransaction();
    // The single way out for a refused row: it undoes the rows already written in this
    // transaction, then describes the refusal. The last argument tells the form that the pedigree
    // number itself is at fault, in which case the reason stays empty.
    const auto refuse = [&](int row, const QString &reason, bool number) {
        if (began)
            connection.rollbackTransaction();
        TPedDetailsRefusal refusal;
        refusal.row = row;
        refusal.number = model.loadedNumber(row);
        refusal.reason = reason;
        refusal.numberRefused = number;
        return std::optional<TPedDetailsRefusal>(refusal);
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const QList<int> changed = model.changedFields(row);
        if (changed.isEmpty())
            continue;
        // The rows are handled in model order, not in the order in which the grid is sorted.
        const int id = model.pedigreeID(row);
        if (id < 0)
            return refuse(row, QStringLiteral("The pedigree is no longer in the database."), false);
        // A family open on a workstation has its row written by that workstation's saves: its
        // details are not changed under it.
        TStatementResult lock =
            connection.run(QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime FROM Pedigrees "
                                          "WHERE PedigreeID = :param0;"),
                           {id});
        if (!lock.ok())
            return refuse(row, lock.error.text(), false);
        if (!lock.query.next())
            return refuse(row, QStringLiteral("The pedigree is no longer in the database."), false);
        const QVariant isInUse = lock.query.value(0);
        const QVariant lockedBy = lock.query.value(1);
        const QVariant lockDateTime = lock.query.value(2);
        // The three values are copied out above, so the read can be ended before further
        // statements run on the same connection.
        lock.query.finish();
        const auto inUse = [&](const QVariant &by, const QVariant &since) {
            return refuse(row,
                          QStringLiteral("The pedigree is in use by %1 since %2. Its details can "
                                         "be changed once it is closed.")
                              .arg(by.toString(), lockTimeShown(since)),
                          false);
        };
        // The age of the lock is measured against the database's clock, so a wrong clock on this
        // workstation does not change the outcome.
        if (isLockLive(isInUse.toInt(), lockDateTime, TSqlDialect::databaseNow(db)))
            return inUse(lockedBy, lockDateTime);
        // Needed only when the number itself changed. Earlier rows of this run are already
        // updated: with rows A and B, changing the first to C and the second to A works, but
        // swapping A and B is refused, because B is still held when the first row is checked.
        if (changed.contains(0)) {
            const QString number = model.value(row, 0).toString();
            // The blanks are trimmed for this test only; the number is compared and stored as
            // typed.
            if (number.trimmed().isEmpty())
                return refuse(row, QString(), true);
            TStatementResult holders =
                connection.run(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE "
                                              "UPPER(UserPedigreeID) = UPPER(:param0);"),
                               {number});
            if (!holders.ok())
                return refuse(row, holders.error.text(), false);
            // The comparison ignores case, so the pedigree can find itself, for example when
            // "ab12" becomes "AB12". Only a holder with another id is a conflict.
            while (holders.query.next())
                if (holders.query.value(0).toInt() != id)
                    return refuse(row, QString(), true);
        }
        QString sql = QStringLiteral("UPDATE Pedigrees SET ");
        QVariantList values;
        for (const int field : changed) {
            if (!values.isEmpty())
                sql += QStringLiteral(", ");
            // The count of values before the append is the number of the next parameter. Changing
            // fields 1 and 9 gives "PedigreeName = :param0, Comments = :param1", and the id then
            // follows as :param2. Appending the value first would shift each name by one.
            sql += QLatin1String(fieldAt(field).field) + QStringLiteral(" = :param")
                   + QString::number(values.size());
            values << storedValue(fieldAt(field).kind, model.value(row, field));
        }
        // Written only while the lock is still as read: a workstation that opens the family
        // in between keeps its row as it found it.
        sql += QStringLiteral(" WHERE PedigreeID = :param") + QString::number(values.size());
        values << id;
        sql += QStringLiteral(" AND ") + lockAsRead(isInUse, lockedBy, lockDateTime, values)
               + QLatin1Char(';');
        const TStatementResult update = connection.run(sql, values);
        if (!update.ok())
            return refuse(row, update.error.text(), false);
        // No row counted can mean that the pedigree is gone, that its lock changed after it was
        // read, or that the server found nothing to alter. The row is read again to tell these
        // apart, and only the last case lets the loop go on.
        if (update.rowsAffected == 0) {
            // Read as the row now stands, not as this transaction first saw it.
            TStatementResult after = connection.run(
                QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime FROM Pedigrees WHERE "
                               "PedigreeID = :param0")
                    + (connection.dialect() ? connection.dialect()->lockingReadSuffix()
                                            : QString())
                    + QLatin1Char(';'),
                {id});
            if (!after.ok())
                return refuse(row, after.error.text(), false);
            if (!after.query.next())
                return refuse(
                    row, QStringLiteral("The pedigree is no longer in the database."), false);
            // A server may count only the rows whose values changed: a row written with the
            // values it already holds, its lock as read, was not refused.
            if (after.query.value(0) != isInUse || after.query.value(1) != lockedBy
                || after.query.value(2) != lockDateTime)
                return inUse(after.query.value(1), after.query.value(2));
        }
    }
    if (began && !connection.commitTransaction()) {
        // The error text is taken before the rollback, which could replace it. No row is named,
        // since the failure concerns all the changes together.
        const QString reason = db.lastError().text();
        connection.rollbackTransaction();
        TPedDetailsRefusal refusal;
        refusal.reason = reason;
        return refusal;
    }
    // Also the result when nothing was changed. The model is not touched, so it would still report
    // the same changes if it were applied again.
    return std::nullopt;
}

// ---- Groups and widths ----

QStringList pedGroupEntryTexts(const std::vector<TUserGroupRow> &groups)
{
    // Gives one entry per group number, 32 in all, whatever the database holds, because the
    // position of an entry is its bit.
    QStringList entries;
    for (int i = 0; i < kGroups; ++i)
        entries << QString::number(i);
    for (const TUserGroupRow &group : groups) {
        // A number outside 0 to 31 has no bit and would index past the list. A group that is
        // unnamed, or named just by its own number, keeps the bare number as its entry.
        if (group.groupID < 0 || group.groupID >= kGroups || group.name.isEmpty()
            || group.name == QString::number(group.groupID))
            continue;
        // Padded into columns: group 3 named "Lab" with the description "Main" gives "3", three
        // spaces, "Lab", seven spaces and "Main". A longer name is not cut and pushes the
        // description to the right.
        entries[group.groupID] = QString::number(group.groupID).leftJustified(4)
                                 + group.name.leftJustified(10) + group.description;
    }
    return entries;
}

qint32 groupMembershipOf(const std::vector<bool> &ticked)
{
    quint32 groups = 0;
    // Position i sets bit i, so ticks at 0 and 2 give 5. Positions past 31 are ignored, and a tick
    // at 31 makes the signed result negative, which setEditorData reads back correctly.
    for (size_t i = 0; i < ticked.size() && i < size_t(kGroups); ++i)
        if (ticked[i])
            groups |= 1u << i;
    return qint32(groups);
}

std::vector<int> storedPedGridWidths(const QString &stored, int columns)
{
    std::vector<int> widths;
    // Splitting an empty text would give one empty piece, and so a false width of 16 for the first
    // column.
    if (stored.isEmpty())
        return widths;
    QStringList pieces = stored.split(kWidthEnd);
    // The closing mark leaves an empty piece behind it: "20¬64¬" splits into "20", "64" and an
    // empty text, which is dropped. A text without the closing mark keeps its last piece.
    if (stored.endsWith(kWidthEnd))
        pieces.removeLast();
    for (const QString &piece : std::as_const(pieces)) {
        if (int(widths.size()) >= columns)
            break;
        bool ok = false;
        const int width = piece.trimmed().toInt(&ok);
        // A bad piece is replaced and not skipped, so the widths stay in step with their columns:
        // "20¬x¬80¬" gives 20, 16 and 80.
        widths.push_back(ok ? width : kUnreadableWidth);
    }
    return widths;
}

// Writes the form that storedPedGridWidths reads, with the mark after the last width as well.
QString pedGridWidthsText(const std::vector<int> &widths)
{
    QString text;
    for (const int width : widths)
        text += QString::number(width) + kWidthEnd;
    return text;
}

// ---- Exports ----

QList<QStringList> pedGridTable(const QAbstractItemModel &shown)
{
    // The first line holds the headings and the rest the rows, both taken from the model passed
    // in. Given the view, the exports therefore follow the sort order and headings on the screen.
    QList<QStringList> table;
    QStringList headings;
    for (int column = 0; column < shown.columnCount(); ++column)
        headings << shown.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    table << headings;
    for (int row = 0; row < shown.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < shown.columnCount(); ++column)
            cells << cellText(shown, row, column);
        table << cells;
    }
    return table;
}

QString pedGridText(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &line : table) {
        QStringList cells;
        // A tab or line break inside a cell would split it.
        for (const QString &cell : line)
            cells << QString(cell).replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")),
                                           QStringLiteral(" "));
        // A run of tabs and line breaks became one space above, so each line has exactly one tab
        // between neighbouring cells. The last line ends with a line break too.
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

QString pedGridCsv(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &line : table)
        text += delimitedText(line) + QStringLiteral("\r\n");
    return text;
}

QString pedGridHtml(const QList<QStringList> &table)
{
    QString html =
        QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                       "<title>Pedigrees</title>\r\n</head>\r\n<body>\r\n"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n");
    for (qsizetype row = 0; row < table.size(); ++row) {
        // Row 0 of the table is the headings, so it alone is written with header cells.
        const QString cell = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        // The cell text is escaped, so a name or comment containing "<" or "&" appears as typed
        // and cannot break the table.
        for (const QString &text : table[row])
            html += QLatin1Char('<') + cell + QLatin1Char('>') + text.toHtmlEscaped()
                    + QStringLiteral("</") + cell + QLatin1Char('>');
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return html;
}

bool writeUtf8WithBom(const QString &fileName, const QString &text)
{
    // The text goes to a temporary file that replaces the target only on commit, so a failure
    // leaves an existing file as it was. A failed write is remembered by QSaveFile and makes
    // commit return false, which is why the writes are not checked one by one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The byte order mark lets programs such as Excel recognise the text as UTF-8 and not as a
    // local code page.
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    return file.commit();
}

bool writePedGridWorkbook(const QString &fileName, const QList<QStringList> &table)
{
    // The library takes a plain C string, so the name is converted to the encoding the system uses
    // for file names.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // Turns false at the first failure and ends both loops; the workbook still has to be closed
    // below.
    bool written = sheet != nullptr;
    for (qsizetype row = 0; written && row < table.size(); ++row) {
        for (qsizetype column = 0; written && column < table[row].size(); ++column) {
            const QString &text = table[row][column];
            double number = 0;
            lxw_error error = LXW_NO_ERROR;
            // Headings always stay text. In the other rows a whole number becomes a numeric cell,
            // so the spreadsheet can calculate with it and sort it. Empty texts leave the cell
            // out.
            if (row > 0 && isPlainWholeNumber(text, number))
                error = worksheet_write_number(
                    sheet, lxw_row_t(row), lxw_col_t(column), number, nullptr);
            else if (!text.isEmpty())
                error = worksheet_write_string(sheet,
                                               lxw_row_t(row),
                                               lxw_col_t(column),
                                               text.left(kLongestCellText).toUtf8().constData(),
                                               nullptr);
            written = error == LXW_NO_ERROR;
        }
    }
    // The order matters: closing writes the file and frees the workbook, so it must come first and
    // also run after a failed cell.
    return workbook_close(book) == LXW_NO_ERROR && written;
}

// ---- The form ----

QVariantList wizardValuesByName(const QString &sql, const QStringList &params)
{
    static const QRegularExpression name(QStringLiteral(":param(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // One value is added for each time a name occurs, in the order of the SQL and not of the
    // parameter list. With the parameters "a" and "b", a query naming :param1, :param0 and :param1
    // gets b, a, b. A number past the end of the list gives null.
    QVariantList values;
    for (QRegularExpressionMatchIterator it = name.globalMatch(sql); it.hasNext();) {
        const int index = it.next().captured(1).toInt();
        values << (index < params.size() ? QVariant(params[index]) : QVariant());
    }
    return values;
}

TEditPedsForm::TEditPedsForm(QWidget *parent)
    : TEditPedsForm(parent, libraryDBSource())
{}

TEditPedsForm::TEditPedsForm(QWidget *parent, TPedigreeDBSource *source)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TEditPedsForm>())
    , fSource(source)
{
    // Has to come first, since the widgets used below do not exist before it.
    fUi->setupUi(this);
    fCount = fUi->smLblbNumPeds;

    fModel = new TPedDetailsModel(this);
    fView = new TPedDetailsView(this);
    fView->setObjectName(QStringLiteral("PedsData"));
    // The grid shows the view and the view reads the model: edits pass down to the model, while
    // sorting changes only the order in the view.
    fView->setSourceModel(fModel);
    // Flags have no display text, so sorting by what is displayed could not order them.
    fView->setSortRole(Qt::EditRole);
    fGrid = fUi->pedsGrid;
    fGrid->setModel(fView);
    fGrid->setItemDelegate(new TPedCellDelegate(*this, fGrid));
    fGrid->horizontalHeader()->setSectionsClickable(true);
    fGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The fixed first column.
    fGrid->verticalHeader()->setFixedWidth(kFixedColumnWidth);
    fGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    fPopup = new QMenu(this);
    fPopup->setObjectName(QStringLiteral("GridPopup"));
    // Adds the action to the popup and connects it in one step. The Save button and the grid's
    // context menu both open this popup.
    const auto addExport = [this](QAction *action, void (TEditPedsForm::*slot)()) {
        fPopup->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    addExport(fUi->SaveToFile, &TEditPedsForm::saveToFile);
    addExport(fUi->SaveToExcel, &TEditPedsForm::saveToExcel);
    addExport(fUi->SaveToClipboard, &TEditPedsForm::saveToClipboard);
    addExport(fUi->SaveToCsv, &TEditPedsForm::saveToCsv);
    addExport(fUi->SaveToHtml, &TEditPedsForm::saveToHtml);

    connect(fUi->OKBtn, &QPushButton::clicked, this, &TEditPedsForm::OKBtnClick);
    // Goes through done, so the column widths are kept on Cancel as well.
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    connect(fUi->SaveBtn, &QPushButton::clicked, this, [this] {
        fPopup->popup(fUi->SaveBtn->mapToGlobal(QPoint(30, 40)));
    });
    connect(fGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // For a scrolling widget the position is given relative to the viewport, so it is mapped
        // from there; mapping from the grid would be off by the headers.
        fPopup->popup(fGrid->viewport()->mapToGlobal(at));
    });
    connect(fGrid->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            &TEditPedsForm::gridTitleClick);
}

// Defined here because destroying the unique_ptr needs the complete Ui type, which this file
// includes.
TEditPedsForm::~TEditPedsForm() = default;

// Runs the search wizard and fills the grid. False means that there was no wizard or it was not
// confirmed, and the dialog should not be shown. A failed search returns true, so the form opens
// with an empty grid.
bool TEditPedsForm::FormShow()
{
    fModel->clear();
    const auto *factory = TScopedInstance<TPedigreeEditWizardFactory>::installed();
    std::unique_ptr<IPedigreeEditWizard> wizard =
        factory && factory->make ? factory->make(this) : nullptr;
    if (!wizard || wizard->run() != mrOk) {
        FormClose();
        return false;
    }
    const QString sql = wizard->AFQuery().join(QLatin1Char('\n'));
    // The SQL and its values are copied out first, because the wizard is destroyed right after,
    // before the query runs and any message appears.
    const QVariantList values = wizardValuesByName(sql, wizard->Params());
    wizard.reset();
    TDataConnection *connection = markersConnection(fSource);
    if (!connection || !fModel->load(*connection, sql, values)) {
        // The database's own errors come first, if there is a connection to take them from, then
        // the general message to the user.
        if (connection)
            showDBErrors(connection->connection());
        showMessageDialog(QStringLiteral("Advanced search"),
                          QStringLiteral("Invalid input"),
                          QStringLiteral("The information you entered created an error. Please "
                                         "try again."),
                          0,
                          0,
                          tiInformation,
                          this,
                          QStringLiteral("Try again"));
        fCount->setText(QStringLiteral("Number of pedigrees = 0"));
        return true;
    }
    readPickLists(*connection);
    const std::vector<int> widths = storedPedGridWidths(
        settingsFiles().secondUserSettings().ReadString(kWidthsSection, kWidthsKey, QString()),
        kGridColumns);
    // Position 0 is the row header, so each later position belongs to the grid column one lower:
    // in "20¬64¬" the 64 goes to column 0. Columns without a stored width keep the one they have.
    for (size_t column = 0; column < widths.size(); ++column) {
        if (column == 0)
            fGrid->verticalHeader()->setFixedWidth(widths[0]);
        else
            fGrid->setColumnWidth(int(column) - 1, widths[column]);
    }
    fCount->setText(QStringLiteral("Number of pedigrees = ") + QString::number(fModel->rowCount()));
    return true;
}

void TEditPedsForm::readPickLists(TDataConnection &connection)
{
    // A list that cannot be read is reported but does not stop the form; the user ids then stay as
    // they were.
    if (const auto ids = readUserIDs(connection))
        fUserIDs = *ids;
    else
        showDBErrors(connection.connection());
    if (const auto groups = readUserGroupRows(connection))
        fGroupEntries = pedGroupEntryTexts(*groups);
    else
        showDBErrors(connection.connection());
    // Without readable groups the editor still needs its 32 rows, so they are filled with bare
    // numbers. An empty list would store a membership of 0 for any cell edited.
    if (fGroupEntries.isEmpty())
        fGroupEntries = pedGroupEntryTexts({});
}

void TEditPedsForm::OKBtnClick()
{
    TDataConnection *connection = markersConnection(fSource);
    if (connection) {
        // A refusal gets one of two messages: a fixed one when the number is empty or already
        // taken, otherwise one giving the reason. A negative row means that the failure belongs to
        // no single pedigree.
        if (const auto refused = applyPedDetails(*connection, *fModel)) {
            if (refused->numberRefused)
                showMessageDialog(QStringLiteral("Editing pedigree information"),
                                  QStringLiteral("Please ensure that the pedigree has a number"),
                                  QStringLiteral("Pedigrees must have a unique pedigree number, "
                                                 "and cannot be empty"),
                                  cbOK,
                                  0,
                                  tiInformation,
                                  this);
            else
                showMessageDialog(kFormTitle,
                                  refused->row < 0
                                      ? QStringLiteral("The changes could not be saved.")
                                      : QStringLiteral("The changes to pedigree \"")
                                            + refused->number
                                            + QStringLiteral("\" could not be saved."),
                                  refused->reason + QStringLiteral("\r\nNothing was saved."),
                                  cbOK,
                                  0,
                                  tiError,
                                  this);
            // The form stays open with the edits still in the model, so the user can correct them
            // and press OK again.
            return;
        }
    }
    done(mrOk);
}

void TEditPedsForm::gridTitleClick(int column)
{
    // The clicked column is translated to its field name, because sorting is asked for by name.
    if (column >= 0 && column < int(pedDetailsFields().size()))
        sortClientDataSet(*fView, QLatin1String(pedDetailsFields()[size_t(column)].field));
}

// Returns an empty text when the user cancels. Otherwise the chosen folder is remembered as the
// pedigree folder, even if writing the file fails later.
QString TEditPedsForm::chooseExportFile(const QString &filter, const QString &suffix)
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.folder = settings().PedsDir();
    request.fileName = QStringLiteral("Pedigrees");
    request.filter = filter;
    request.defaultSuffix = suffix;
    const QString fileName = presenter().chooseFile(request);
    if (!fileName.isEmpty())
        settings().setPedsDir(folders::withSlash(QFileInfo(fileName).absolutePath()));
    return fileName;
}

namespace {

void tellNotWritten(QWidget *owner, const QString &fileName)
{
    showMessageDialog(kFormTitle,
                      QStringLiteral("The grid could not be saved."),
                      QStringLiteral("The file \"") + fileName
                          + QStringLiteral("\" could not be written."),
                      cbOK,
                      0,
                      tiError,
                      owner);
}

} // namespace

void TEditPedsForm::saveAs(const QString &filter,
                           const QString &suffix,
                           const std::function<bool(const QString &)> &write)
{
    const QString fileName = chooseExportFile(filter, suffix);
    // An empty name means the user cancelled, so nothing is written and nothing is reported. The
    // grid's table is built inside the callback, after the choice.
    if (!fileName.isEmpty() && !write(fileName))
        tellNotWritten(this, fileName);
}

void TEditPedsForm::saveToFile()
{
    saveAs(
        QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"), [this](const QString &name) {
            return writeUtf8WithBom(name, pedGridText(pedGridTable(*fView)));
        });
}

void TEditPedsForm::saveToExcel()
{
    saveAs(
        QStringLiteral("Excel files (*.xlsx)"),
        QStringLiteral("xlsx"),
        [this](const QString &name) { return writePedGridWorkbook(name, pedGridTable(*fView)); });
}

void TEditPedsForm::saveToClipboard()
{
    // The same tab-separated text as the text file, but without a byte order mark, which would be
    // pasted along with it.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(pedGridText(pedGridTable(*fView)));
}

void TEditPedsForm::saveToCsv()
{
    saveAs(QStringLiteral("csv files (*.csv)"), QStringLiteral("csv"), [this](const QString &name) {
        return writeUtf8WithBom(name, pedGridCsv(pedGridTable(*fView)));
    });
}

void TEditPedsForm::saveToHtml()
{
    const QString fileName =
        chooseExportFile(QStringLiteral("HTML files (*.html)"), QStringLiteral("html"));
    if (fileName.isEmpty())
        return;
    // The question comes before the file is written, but the answer is used only once the file is
    // complete.
    const int answer =
        showMessageDialog(QStringLiteral("Saving grid to HTML file"),
                          QStringLiteral("Select Yes to see the grid in your browser"),
                          QStringLiteral("The program can open your browser and display the "
                                         "contents of the grid"),
                          cbYes | cbNo,
                          0,
                          tiQuestion,
                          this);
    QSaveFile file(fileName);
    const QByteArray html = pedGridHtml(pedGridTable(*fView)).toUtf8();
    // The checks run from left to right, so commit is reached only after all bytes were taken.
    // Returning earlier discards the temporary file and leaves the old target alone. No byte order
    // mark is needed, since the page declares its own character set.
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit()) {
        tellNotWritten(this, fileName);
        return;
    }
    if (answer != mrYes)
        return;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    // An installed opener takes the address in place of the system's browser.
    const auto *given = TScopedInstance<TPedGridBrowserGiven>::installed();
    if (given && given->opener)
        given->opener(url);
    else
        QDesktopServices::openUrl(url);
}

void TEditPedsForm::FormClose()
{
    // Called from done, after a cancelled wizard and again by editPedigreeDetails; only the first
    // call stores the widths.
    if (fClosed)
        return;
    fClosed = true;
    // The header's width was fixed, which sets its minimum as well, so the minimum gives the fixed
    // width even before the form has been laid out.
    std::vector<int> widths{fGrid->verticalHeader()->minimumWidth()};
    // Runs over columns 0 to 18, which together with the row header makes the 20 widths that
    // FormShow reads back in the same order.
    for (int column = 0; column + 1 < kGridColumns; ++column)
        widths.push_back(fGrid->columnWidth(column));
    TMemIniFile &file = settingsFiles().secondUserSettings();
    file.WriteString(kWidthsSection, kWidthsKey, pedGridWidthsText(widths));
    // Losing the widths is no reason to keep the user in the form, so a failure is only logged.
    if (!file.UpdateFile())
        qWarning("The column widths of the pedigree details could not be kept.");
}

void TEditPedsForm::done(int result)
{
    // Escape and the close button reach this through QDialog's reject, so the widths are kept for
    // those ways out as well.
    FormClose();
    QDialog::done(result);
}

int editPedigreeDetails(QWidget *owner)
{
    // The rights are checked first, and the check-point is asked about only when they are granted,
    // so a user without rights does not get the second message.
    if (!useradmin::checkRights(useradmin::eAdminOperation::aoTool)
        || refuseAndTellBesideCheckPoint(QStringLiteral("Edit pedigree details")))
        return mrCancel;
    TEditPedsForm form(owner);
    if (!form.FormShow())
        return mrCancel;
    const int result = presenter().execModal(form);
    // Does nothing when done has already run; it covers a modal run that ended without it, while
    // the grid still exists.
    form.FormClose();
    return result;
}
