#pragma once

#include "plugins/spreadsheet/uMain.h"

#include <QDialog>
#include <QListWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace Ui {
class TGetFieldListForm;
}

/**
 * A list of the assignment form whose entries are dragged onto the other list's. It takes drops
 * only from the list named `acceptsFrom`, and only on an entry; it keeps its own entries as they
 * are and hands the drop to `onDrop` (its entry's row, the dragged entry's row).
 */
class TFieldListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TFieldListBox(QWidget *parent = nullptr);

    /** The kind of the data a drag of an entry carries: the list's name and the entry's row. */
    static QString mimeType();

    QString acceptsFrom;
    std::function<void(int row, int sourceRow)> onDrop;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /** The row of the dragged entry when the drag comes from `acceptsFrom`; -1 otherwise. */
    int sourceRow(const QMimeData *data) const;
};

/**
 * The column assignment form: the spreadsheet's columns (A to AY with the first row's texts),
 * the 42 fields, and between them the pairs made by dragging a column onto a field or a field
 * onto a column. Del on a pair gives its column and field back. OK takes the pairs, the header
 * flag, the date format and the female value.
 */
class TGetFieldListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGetFieldListForm(QWidget *parent = nullptr);
    ~TGetFieldListForm() override;

    /**
     * Fills the lists from `headerText` and the stored pairs and values of `settings`; stored
     * pairs that cannot be used are left out with one warning. A column still free whose header
     * is a field's name then gets that field, and the first row is taken as headers.
     */
    void FormShow(const spreadsheet::TExcelSettings &settings);
    /**
     * Pairs the column entry at `columnRow` of ColumnLB with the field entry at `fieldRow` of
     * FieldLB: both leave their lists. A column after AP is refused with a message. False when
     * no pair was made.
     */
    bool makePair(int columnRow, int fieldRow);
    /** Gives the pair at `row` of ColumnFieldLB back to the two lists. */
    void deletePair(int row);
    /** Takes the form's values, and the form closes with OK. */
    void OKBtnClick();
    void HelpBtnClick();

    /** The pairs in list order. */
    QList<spreadsheet::TPair> pairs() const;

    TFieldListBox *ColumnLB() const;
    TFieldListBox *FieldLB() const;
    QTreeWidget *ColumnFieldLB() const;
    QCheckBox *HeaderCB() const;
    QLineEdit *DateformatEB() const;
    QLineEdit *SexStringEB() const;

    /** The header texts, set by the caller before FormShow. */
    QStringList headerText;
    /** The entries chosen last in ColumnLB and FieldLB. */
    int ColumnIdx = -1;
    int FieldIdx = -1;
    const QString iniStr = spreadsheet::kSection;
    // Taken at OK.
    QString listboxItems; // the pairs as the "matches" text
    bool firstRowHeader = false;
    QString dateFormat;
    QString femaleString;
    QString lastCol;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** Pairs each column still free whose header names a field still free with that field. */
    void assignNamedColumns();
    void addPair(const QString &column, const QString &field);
    /** Puts a column entry back into ColumnLB at its place in column order. */
    void restoreColumn(int column);

    std::unique_ptr<Ui::TGetFieldListForm> fUi;
};

/** The form shown modally through the presenter, for each load. */
class TFieldListDialog final : public spreadsheet::IFieldListForm
{
public:
    bool assignColumns(const QStringList &headerText,
                       spreadsheet::TExcelSettings &settings) override;
};
