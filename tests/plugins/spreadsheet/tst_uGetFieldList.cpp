/*
 * Exercises the form that pairs spreadsheet columns with family fields, mostly on a form that is
 * shown but never run modally. A test passes stored settings to FormShow, changes the pairs by
 * simulated drops, the Delete key or makePair, and then compares the free columns, the free fields
 * and the pairs. A paired column or field leaves its list and comes back when the pair is deleted,
 * so row numbers go stale after each change and are looked up again by text. Messages go to a
 * shared scripted presenter, whose answer is queued before the step that raises them. The last
 * test goes through the dialog wrapper and checks what reaches the caller's settings.
 */
#include "TScriptedPresenter.h"
#include "plugins/spreadsheet/forms/uGetFieldList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Gives the first row whose text starts with the prefix, or -1. Column letters are padded to two
// places, so callers write "A " with its blank: once column A is paired, a bare "A" would find
// "AA→" instead.
int rowOf(const QListWidget *list, const QString &prefix)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().startsWith(prefix))
            return row;
    return -1;
}

// The form is a plain member, built anew for each test, so no pair or text is left over from the
// one before.
class FieldListForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No header is a field's name: every column waits to be assigned.
        fForm.headerText = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Gender")};
        fForm.headerText.resize(kHeaderColumns);
    }
    // FormShow fills the lists from the settings before the window appears. Events are then
    // processed so that the lists have their real geometry, which drop needs to find a point on an
    // entry.
    void show(const TExcelSettings &settings = {})
    {
        fForm.FormShow(settings);
        fForm.show();
        QApplication::processEvents();
    }
    QList<TPair> pairs() const { return fForm.pairs(); }

    /**
     * Drops the entry at `sourceRow` of `source` on `target` at the entry whose text starts with
     * `at` (off the entries when null), as a drag from `source` would.
     */
    void drop(TFieldListBox *source, int sourceRow, TFieldListBox *target, const char *at)
    {
        QMimeData data;
        // The payload is the source list's object name, a newline and the row number. The row
        // counts in the source list as it is now, so callers look it up right before the drop.
        data.setData(TFieldListBox::mimeType(),
                     (source->objectName() + u'\n' + QString::number(sourceRow)).toUtf8());
        QPoint point(5, target->viewport()->height() - 2);
        if (at) {
            const int row = rowOf(target, QString::fromUtf8(at));
            ASSERT_GE(row, 0) << at;
            // The rectangle of an item is in viewport coordinates, so an entry further down must
            // be scrolled into view before its centre is a point a drop can hit.
            target->scrollToItem(target->item(row));
            point = target->visualItemRect(target->item(row)).center();
        } else {
            target->scrollToBottom();
            QApplication::processEvents();
            // A fatal assertion ends only this helper, not the test that called it. The events
            // below are then not sent, and the test's own checks run on an unchanged form.
            ASSERT_EQ(target->itemAt(point), nullptr)
                << "the list leaves no room below its entries";
        }
        // A real drag enters the viewport before it drops, so both events are sent, in that order
        // and with the same data.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &event);
    }

    TGetFieldListForm fForm;
};

} // namespace

TEST_F(FieldListForm, storedPairsLeaveBothListsAndShowSortedOnTheField)
{
    TExcelSettings settings;
    // Stored with C first, while the pairs are expected by field name: IndividualID comes before
    // Sex whatever the stored order.
    settings.matches = QStringLiteral("C=Sex;A=IndividualID;");
    settings.header = true;
    settings.dateFormat = QStringLiteral("dd/mm/yyyy");
    settings.female = QStringLiteral("F");
    show(settings);
    EXPECT_EQ(fForm.windowTitle(), u"Set Field List Form");
    const QStringList columns = entries(fForm.ColumnLB());
    ASSERT_EQ(columns.size(), kHeaderColumns - 2);
    EXPECT_EQ(columns.at(0), u"B →Name");
    // AA has index 26 among the columns. With A and C taken out before it, it stands at row 24.
    EXPECT_EQ(columns.at(24), u"AA→");
    EXPECT_EQ(columns.last(), u"AY→");
    // There are 42 fields in all, and two of them are paired.
    EXPECT_EQ(fForm.FieldLB()->count(), 40);
    EXPECT_TRUE(fForm.FieldLB()->findItems(QStringLiteral("Sex"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(pairs(),
              (QList<TPair>{{QStringLiteral("A"), QStringLiteral("IndividualID")},
                            {QStringLiteral("C"), QStringLiteral("Sex")}}));
    EXPECT_TRUE(fForm.HeaderCB()->isChecked());
    EXPECT_EQ(fForm.DateformatEB()->text(), u"dd/mm/yyyy");
    EXPECT_EQ(fForm.SexStringEB()->text(), u"F");
}

TEST_F(FieldListForm, unusableStoredPairsAreDroppedWithOneWarning)
{
    scriptedPresenter().answerMessage(mrOk);
    TExcelSettings settings;
    // Only B=Kenni survives. AQ lies beyond the last column that can be paired, junk has no equals
    // sign, Nothing is no field, and B=Comment asks for a column already taken. Four drops still
    // give a single message.
    settings.matches = QStringLiteral("AQ=Sex;junk;B=Kenni;A=Nothing;B=Comment");
    show(settings);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(pairs(), (QList<TPair>{{QStringLiteral("B"), QStringLiteral("Kenni")}}));
}

TEST_F(FieldListForm, dropsMakePairsOnlyBetweenTheTwoListsAndOnAnEntry)
{
    show();
    TFieldListBox *columns = fForm.ColumnLB();
    TFieldListBox *fields = fForm.FieldLB();
    // A field dropped on a column entry, and a column dropped on a field entry.
    drop(fields, rowOf(fields, QStringLiteral("Sex")), columns, "C ");
    // The row is looked up after the first drop, which took C and Sex out of their lists.
    drop(columns, rowOf(columns, QStringLiteral("A ")), fields, "IndividualID");
    const QList<TPair> made = {{QStringLiteral("A"), QStringLiteral("IndividualID")},
                               {QStringLiteral("C"), QStringLiteral("Sex")}};
    EXPECT_EQ(pairs(), made);
    EXPECT_EQ(rowOf(columns, QStringLiteral("A ")), -1);
    EXPECT_EQ(rowOf(columns, QStringLiteral("C ")), -1);
    EXPECT_EQ(fields->count(), 40);

    // Drops that make nothing: from a list onto itself, and off the entries.
    drop(columns, rowOf(columns, QStringLiteral("B ")), columns, "D ");
    drop(fields, rowOf(fields, QStringLiteral("Comment")), fields, "Kenni");
    drop(fields, rowOf(fields, QStringLiteral("Comment")), columns, nullptr);
    // The refused drops must leave the pairs and both lists alone; a list that lost its entry
    // without gaining a pair would show in the counts.
    EXPECT_EQ(pairs(), made);
    EXPECT_EQ(fields->count(), 40);
    EXPECT_EQ(columns->count(), kHeaderColumns - 2);
}

TEST_F(FieldListForm, aColumnAfterAPIsRefusedAtTheDrop)
{
    show();
    TFieldListBox *columns = fForm.ColumnLB();
    TFieldListBox *fields = fForm.FieldLB();
    // The message comes up while the drop event is being sent, so its answer has to be waiting
    // beforehand. Each of the two drops uses up one.
    scriptedPresenter().answerMessage(mrOk);
    drop(columns, rowOf(columns, QStringLiteral("AQ")), fields, "Comment");
    scriptedPresenter().answerMessage(mrOk);
    // The limit holds in the other direction too, with the field dragged onto the column.
    drop(fields, rowOf(fields, QStringLiteral("Comment")), columns, "AY");
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_TRUE(scriptedPresenter().messages[0].instruction.contains(QStringLiteral("AQ")));
    EXPECT_TRUE(pairs().isEmpty());
    EXPECT_EQ(columns->count(), kHeaderColumns);
    EXPECT_EQ(fields->count(), 42);
    // AP is the last column that can be.
    EXPECT_TRUE(fForm.makePair(rowOf(columns, QStringLiteral("AP")),
                               rowOf(fields, QStringLiteral("Comment"))));
}

TEST_F(FieldListForm, delGivesAPairBackToBothLists)
{
    TExcelSettings settings;
    settings.matches = QStringLiteral("C=Sex;A=IndividualID;");
    show(settings);
    QTreeWidget *pairList = fForm.ColumnFieldLB();
    // Pairs are sorted by field, so index 1 is Sex although C=Sex was stored first.
    pairList->setCurrentItem(pairList->topLevelItem(1)); // C=Sex
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(pairList, &del);
    EXPECT_EQ(pairs(), (QList<TPair>{{QStringLiteral("A"), QStringLiteral("IndividualID")}}));
    // The column goes back to its place, the field among the sorted fields.
    EXPECT_EQ(entries(fForm.ColumnLB()).mid(0, 3),
              (QStringList{
                  QStringLiteral("B →Name"), QStringLiteral("C →Gender"), QStringLiteral("D →")}));
    EXPECT_FALSE(fForm.FieldLB()->findItems(QStringLiteral("Sex"), Qt::MatchExactly).isEmpty());
    QStringList sorted = entries(fForm.FieldLB());
    sorted.sort();
    // Comparing with a sorted copy shows that the field was inserted at its place and not
    // appended.
    EXPECT_EQ(entries(fForm.FieldLB()), sorted);
}

TEST_F(FieldListForm, okTakesThePairsInListOrderAndTheRightMostColumn)
{
    show();
    TFieldListBox *columns = fForm.ColumnLB();
    TFieldListBox *fields = fForm.FieldLB();
    // Both rows are looked up inside the loop because each pair made shortens the two lists.
    for (const auto &[column, field] : {std::pair{"AC", "Adoption status"},
                                        std::pair{"A ", "Twin number"},
                                        std::pair{"B ", "Comment"}})
        ASSERT_TRUE(fForm.makePair(rowOf(columns, QString::fromUtf8(column)),
                                   rowOf(fields, QString::fromUtf8(field))));
    fForm.HeaderCB()->setChecked(true);
    fForm.DateformatEB()->setText(QStringLiteral("ddmmyyyy"));
    fForm.SexStringEB()->setText(QString());
    fForm.OKBtnClick();
    EXPECT_EQ(fForm.result(), mrOk);
    // The order is that of the field names: Adoption status, Comment, Twin number. It is neither
    // the order of pairing nor that of the columns.
    EXPECT_EQ(fForm.listboxItems, u"AC=Adoption status;B=Comment;A=Twin number;");
    // Right-most goes by position, not by plain text order, in which "B" would come after "AC".
    EXPECT_EQ(fForm.lastCol, u"AC");
    EXPECT_TRUE(fForm.firstRowHeader);
    EXPECT_EQ(fForm.dateFormat, u"ddmmyyyy");
    EXPECT_EQ(fForm.femaleString, QString());
}

TEST_F(FieldListForm, aColumnHeadedWithAFieldsNameIsThatFieldsUntilMoved)
{
    fForm.headerText = {QStringLiteral("IndividualID"),
                        QStringLiteral("Name"),
                        QStringLiteral(" sex "),
                        QStringLiteral("Date of death"),
                        QStringLiteral("Comment")};
    fForm.headerText.resize(kHeaderColumns);
    fForm.headerText[kMapColumns] = QStringLiteral("Kenni"); // AQ: no field can be read from it
    TExcelSettings settings;
    settings.matches = QStringLiteral("E=Twin number;"); // a stored pair stays as it was
    // The presenter is shared, so messages recorded earlier are cleared before the check that this
    // show raises none.
    scriptedPresenter().reset();
    show(settings);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    // Column E is headed Comment but keeps its stored Twin number, so Comment stays free. A, C and
    // D are paired by their headers.
    EXPECT_EQ(pairs(),
              (QList<TPair>{{QStringLiteral("D"), QStringLiteral("Date of death")},
                            {QStringLiteral("A"), QStringLiteral("IndividualID")},
                            {QStringLiteral("C"), QStringLiteral("Sex")},
                            {QStringLiteral("E"), QStringLiteral("Twin number")}}));
    EXPECT_EQ(entries(fForm.ColumnLB()).mid(0, 2),
              (QStringList{QStringLiteral("B →Name"), QStringLiteral("F →")}));
    EXPECT_GE(rowOf(fForm.ColumnLB(), QStringLiteral("AQ")), 0);
    EXPECT_FALSE(fForm.FieldLB()->findItems(QStringLiteral("Comment"), Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(fForm.FieldLB()->findItems(QStringLiteral("Kenni"), Qt::MatchExactly).isEmpty());
    // The settings passed in leave the header flag off, so the tick comes from the recognised
    // names.
    EXPECT_TRUE(fForm.HeaderCB()->isChecked()) << "a row of field names is a header";

    // The user moves column C to another field.
    QTreeWidget *pairList = fForm.ColumnFieldLB();
    pairList->setCurrentItem(pairList->topLevelItem(2)); // C=Sex
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(pairList, &del);
    drop(fForm.ColumnLB(),
         rowOf(fForm.ColumnLB(), QStringLiteral("C ")),
         fForm.FieldLB(),
         "Comment");
    // The header still reads as Sex, but the user's choice stands: the match is made when the form
    // is shown, not again after a change.
    EXPECT_TRUE(pairs().contains(TPair{QStringLiteral("C"), QStringLiteral("Comment")}));
    fForm.OKBtnClick();
    EXPECT_EQ(fForm.listboxItems, u"C=Comment;D=Date of death;A=IndividualID;E=Twin number;");
    EXPECT_TRUE(fForm.firstRowHeader);
}

TEST_F(FieldListForm, fieldsWithoutEffectAreMarkedWhereverTheyAreListed)
{
    show();
    EXPECT_EQ(fForm.findChild<QLabel *>(QStringLiteral("NoEffectLabel"))->text(),
              u"Fields in grey (Pedigree ID, Adoption status, Is dead, Ethnicity) are read but "
              u"change nothing in the family; a date of death marks a person as dead.");
    TFieldListBox *fields = fForm.FieldLB();
    const QString reason = QStringLiteral("Read, but changes nothing in the family.");
    QStringList marked;
    for (int row = 0; row < fields->count(); ++row) {
        const QListWidgetItem *field = fields->item(row);
        // Both signs are required to count as marked. An entry with the tooltip but no italics
        // goes to the other branch and fails there.
        if (field->font().italic() && field->toolTip() == reason)
            marked << field->text();
        else
            EXPECT_TRUE(field->toolTip().isEmpty()) << field->text().toStdString();
    }
    marked.sort();
    EXPECT_EQ(marked,
              (QStringList{QStringLiteral("Adoption status"),
                           QStringLiteral("Ethnicity"),
                           QStringLiteral("Is dead"),
                           QStringLiteral("Pedigree ID")}));

    // Paired, and given back: still marked.
    ASSERT_TRUE(fForm.makePair(rowOf(fForm.ColumnLB(), QStringLiteral("D ")),
                               rowOf(fields, QStringLiteral("Is dead"))));
    // In the pair list the field stands in column 1, so the font and tooltip are looked for there.
    const QTreeWidgetItem *pair = fForm.ColumnFieldLB()->topLevelItem(0);
    EXPECT_TRUE(pair->font(1).italic());
    EXPECT_EQ(pair->toolTip(1), reason);
    fForm.deletePair(0);
    // Deleting the pair puts an entry back in the field list, and that entry must carry the
    // marking again.
    const QListWidgetItem *back = fields->item(rowOf(fields, QStringLiteral("Is dead")));
    EXPECT_TRUE(back->font().italic());
    EXPECT_EQ(back->toolTip(), reason);
}

TEST(FieldListDialog, okTakesTheFormsValuesAndCancelNone)
{
    TFieldListDialog dialog;
    const QStringList header = {QStringLiteral("ID")};
    TExcelSettings settings;
    settings.matches = QStringLiteral("A=Sex;");
    // The callback runs in place of the modal loop and receives the dialog being shown. The cast
    // is to a reference, so a dialog of another type throws instead of giving null.
    scriptedPresenter().answerModal([](QDialog &shown) {
        auto &form = dynamic_cast<TGetFieldListForm &>(shown);
        EXPECT_EQ(form.pairs().size(), 1);
        form.DateformatEB()->setText(QStringLiteral("yyyy"));
        form.OKBtnClick();
        return int(mrOk);
    });
    EXPECT_TRUE(dialog.assignColumns(header, settings));
    EXPECT_EQ(settings.matches, u"A=Sex;");
    EXPECT_EQ(settings.dateFormat, u"yyyy");

    // A copy from after the accepted run, so the checks below show that cancelling leaves the
    // caller's settings as they were.
    const TExcelSettings before = settings;
    scriptedPresenter().answerModal(mrCancel);
    EXPECT_FALSE(dialog.assignColumns(header, settings));
    EXPECT_EQ(settings.dateFormat, before.dateFormat);
    EXPECT_EQ(settings.matches, before.matches);
}
