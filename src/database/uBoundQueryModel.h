#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TDataConnection;

/**
 * The rows of one bound SELECT on a data connection, for a grid that may edit some of its
 * columns in place. The statement runs through the connection's `run` (dialect, statement
 * recorder); the rows are read whole at `open` and again at `reopen`.
 *
 * An edited cell of an editable column is one bound UPDATE of that column in the table named,
 * keyed by the row's key columns ("UPDATE <table> SET <column>=:param0 WHERE <key>=:param1
 * [AND ...];"). A value the column does not take (not a whole number where numbers are kept),
 * or a statement that fails, is refused: the cell keeps its value and the user is told why,
 * once (a refusal the connection has told already is not told again). A model made read only
 * edits nothing.
 */
class TBoundQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    /** How an editable column takes what is typed. */
    enum class eValueKind {
        vkWholeNumber, // a whole number, or empty for NULL
        vkNumber,      // a number in the workstation's locale, bound as a double; empty for NULL
        vkText         // the text as typed, empty for NULL
    };

    /** One column of the grid: the field of the query it shows and whether it is edited. */
    struct TColumn
    {
        QString field;   // the name of the query's field
        QString caption; // the header; the field's name when empty
        bool editable = false;
        eValueKind kind = eValueKind::vkWholeNumber;
        /** The table column written; the field's name when empty. */
        QString targetColumn{};
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    TBoundQueryModel(TDataConnection &connection, QObject *parent = nullptr);
    ~TBoundQueryModel() override;

    /** The columns shown, in order. */
    void setColumns(std::vector<TColumn> columns);
    /** The table an edit writes and the fields of the query that key its row. */
    void setTarget(const QString &table, const QStringList &keyFields);
    void setReadOnly(bool readOnly);
    bool readOnly() const { return fReadOnly; }
    /** The title of the messages that refuse an edit. */
    void setMessageTitle(const QString &title) { fMessageTitle = title; }
    /**
     * Runs an edited cell's UPDATE in place of the connection's `run`; answers whether it was
     * stored, having told the user of a failure itself (the model then tells nothing more).
     */
    using TCellWriter = std::function<bool(const QString &sql, const QVariantList &values)>;
    void setCellWriter(TCellWriter writer) { fCellWriter = std::move(writer); }

    /**
     * Runs the statement with the values bound in order and reads its rows. False, with the
     * model empty, when it fails (the connection keeps the error for the error report).
     */
    bool open(const QString &sql, const QVariantList &values = {});
    /** Runs the last statement again with the same values (the model is reset). */
    bool reopen();
    /** Forgets the rows and the statement. */
    void close();
    bool isOpen() const { return fOpen; }
    QString statement() const { return fSql; }

    /** The value of a field of a row, by the query's field name; invalid when out of range. */
    QVariant fieldValue(int row, const QString &field) const;
    /** The row whose field holds the value (compared as text, without regard to case); -1. */
    int findRow(const QString &field, const QVariant &value) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    /** A cell was written to the database (after its UPDATE succeeded). */
    void cellWritten(int row, const QString &field);

private:
    TDataConnection &fConnection;
    std::vector<TColumn> fColumns;
    QString fTable;
    QStringList fKeyFields;
    QString fSql;
    QVariantList fValues;
    QStringList fFieldNames;
    QList<QVariantList> fRows;
    QString fMessageTitle;
    TCellWriter fCellWriter;
    bool fReadOnly = false;
    bool fOpen = false;
};
