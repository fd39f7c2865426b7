/*
 * Drives the genetic markers form and the marker sets form against a SQLite test database, calling
 * their handlers directly and finding their widgets by object name. Answers to input boxes and
 * messages are queued through ui() before the handler that asks for them runs, in the order of the
 * questions. Outcomes are checked both in what the form shows and in the tables, which the fixture
 * reads with queries of its own. The remembered chromosome and set name in fSettings have to be
 * set before FormShow, because they decide what the form opens on.
 */
#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uMarkerSetsForm.h"
#include "database/uBoundQueryModel.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Keeps the order of the list, so comparing the result also checks how the form sorted or appended
// its lines.
QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

QStringList comboTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// Base of the tests for both forms: it adds three markers to the inherited fixtures and supplies
// readers that go straight to the tables, so that a form's own view is not its only witness.
class MarkersForms : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // The base class has to come first, since the INSERT below needs the database that it sets
        // up.
        TSQLiteSourceTest::SetUp();
        ui().reset();
        // Chromosome 17 holds D17S250 (rank 1) from the fixtures; two more are added.
        exec(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, "
                            "NumAlleles) VALUES (701, 'D17S800', '17', 3, 4), "
                            "(702, 'D17S100', '17', 2, 6), (703, 'DXS1', 'X', 1, 2)"));
    }
    void TearDown() override
    {
        // An answer still queued here means that a question the test expected was not asked. The
        // check has to come before the reset, which would drop the leftover answers.
        EXPECT_EQ(ui().pending(), 0u);
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // Looks the widget up by its object name, so renaming a widget in a form makes these tests
    // fail at run time and not at compile time. The name is printed with the failure.
    template <typename T> static T &child(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    static void choose(QWidget &form, const QString &chromosome)
    {
        auto &box = child<QComboBox>(form, "ChromosomeCB");
        box.setCurrentIndex(box.findText(chromosome));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the form react as it would to a click.
        Q_EMIT box.activated(box.currentIndex());
    }
    static QStringList names(const TBoundQueryModel &model)
    {
        // Rows are read in the model's order, so the expected lists also state the sorting by
        // rank.
        QStringList found;
        for (int row = 0; row < model.rowCount(); ++row)
            found << model.fieldValue(row, QStringLiteral("MarkerName")).toString();
        return found;
    }
    QVariant markerField(const QString &name, const char *field)
    {
        // A column name cannot be a bound value, so the field is put into the statement text while
        // the marker's name is bound. That lets names with an apostrophe, such as D17S100'b, be
        // looked up unchanged.
        QSqlQuery q(pedigreeDB());
        // An empty name may be stored as NULL.
        q.prepare(QStringLiteral("SELECT %1 FROM GeneticMarkers WHERE COALESCE(MarkerName, '') = ?")
                      .arg(QLatin1String(field)));
        // A null QString would be bound as SQL NULL, and a comparison with NULL matches no row.
        // Turning it into an empty string lets QString() find the marker without a name.
        q.addBindValue(name.isNull() ? QStringLiteral("") : name);
        // With no matching row the result is an invalid QVariant, which toInt() turns into 0. An
        // expected 0 therefore says little unless another check shows that the row exists.
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    int markersNamed(const QString &name)
    {
        QSqlQuery q(pedigreeDB());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE MarkerName = ?"));
        q.addBindValue(name);
        // A failed query answers -1, so it cannot pass for "no such marker" where a test expects
        // 0.
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // Selects by the set's id and not its name, because two chromosomes may each have a set of the
    // same name. Sorting by name makes the result independent of the order in which members were
    // added.
    QStringList members(int setID)
    {
        QStringList found;
        QSqlQuery q(pedigreeDB());
        q.prepare(
            QStringLiteral("SELECT MarkerName FROM GeneticMarkers INNER JOIN "
                           "GeneticMarkersSets ON GeneticMarkers.MarkerID = "
                           "GeneticMarkersSets.MarkerID WHERE SetID = ? ORDER BY MarkerName"));
        q.addBindValue(setID);
        if (q.exec())
            while (q.next())
                found << q.value(0).toString();
        return found;
    }
};

} // namespace

// ---- The markers form ----------------------------------------------------------------------

TEST_F(MarkersForms, showingTakesTheRememberedChromosomeBeforeASetsName)
{
    // The remembered text may be a chromosome followed by a dash and a set's name. From "17-BRCA1
    // panel" the form takes "17", and showing it writes the shortened value back, as the last
    // check of this block confirms.
    fSettings.setChromosomeOrSet(QStringLiteral("17-BRCA1 panel"));
    TGeneticMarkersForm form(nullptr, fSource.get());
    form.FormShow();
    EXPECT_EQ(form.chromosome(), QStringLiteral("17"));
    // The expected order is by rank 1, 2, 3. It differs from the order by name, which would start
    // with D17S100, and from the order by id, where D17S800 (701) precedes D17S100 (702).
    EXPECT_EQ(
        names(form.markers()),
        QStringList(
            {QStringLiteral("D17S250"), QStringLiteral("D17S100"), QStringLiteral("D17S800")}));
    EXPECT_EQ(child<QLabel>(form, "GridLabel").text(),
              QStringLiteral("Markers for chromosome 17:"));
    EXPECT_TRUE(child<QPushButton>(form, "AddBtn").isEnabled());
    EXPECT_EQ(fSettings.ChromosomeOrSet(), QStringLiteral("17"));

    choose(form, QStringLiteral("X"));
    EXPECT_EQ(names(form.markers()), QStringList{QStringLiteral("DXS1")});
    EXPECT_EQ(fSettings.ChromosomeOrSet(), QStringLiteral("X"));

    // Nothing remembered: nothing is loaded and nothing can be added yet.
    fSettings.setChromosomeOrSet(QString());
    TGeneticMarkersForm fresh(nullptr, fSource.get());
    fresh.FormShow();
    EXPECT_EQ(fresh.markers().rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(fresh, "AddBtn").isEnabled());
    EXPECT_EQ(child<QLabel>(fresh, "GridLabel").text(), QStringLiteral("Markers for chromosome :"));
}

TEST_F(MarkersForms, addAsksThreeTimesAndRefusesNumbersThatAreNot)
{
    fSettings.setChromosomeOrSet(QStringLiteral("X"));
    TGeneticMarkersForm form(nullptr, fSource.get());
    form.FormShow();

    ui().answerInput(QStringLiteral("DXS9"));
    ui().answerInput(QStringLiteral("7"));
    // The blanks around the 5 are deliberate: the rank must still be taken as a number and be
    // stored as 5.
    ui().answerInput(QStringLiteral(" 5 "));
    form.AddBtnClick();
    ASSERT_EQ(ui().inputs.size(), 3u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Adding marker"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please enter the marker Name"));
    // The name box starts with a prefix made for the chromosome, here DXS for X, so the user has
    // only the rest to type.
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("DXS"));
    EXPECT_EQ(ui().inputs[1].initialText, QStringLiteral("0"));
    EXPECT_EQ(ui().inputs[2].instruction,
              QStringLiteral("Please enter the chromosomal ranking for this marker\n(It must be a "
                             "number)"));
    EXPECT_EQ(markerField(QStringLiteral("DXS9"), "Chromosome").toString(), QStringLiteral("X"));
    EXPECT_EQ(markerField(QStringLiteral("DXS9"), "NumAlleles").toInt(), 7);
    EXPECT_EQ(markerField(QStringLiteral("DXS9"), "Rank").toInt(), 5);
    EXPECT_EQ(names(form.markers()), QStringList({QStringLiteral("DXS1"), QStringLiteral("DXS9")}));

    // One run of the add button: the answers in the order of the questions, where nullopt stands
    // for a cancelled box, and the text of the expected refusal. An empty refusal means that no
    // message is expected.
    struct TCase
    {
        const char *what;
        std::vector<std::optional<QString>> answers;
        QString refusal;
    };
    const std::vector<TCase> cases = {
        {"alleles not a number",
         {QStringLiteral("DXS10"), QStringLiteral("many"), QStringLiteral("1")},
         QStringLiteral("The value is not numeric - many")},
        {"rank not a number",
         {QStringLiteral("DXS10"), QStringLiteral("2"), QStringLiteral("first")},
         QStringLiteral("The value is not numeric - first")},
        {"cancelled at the second question", {QStringLiteral("DXS10"), std::nullopt}, {}},
        {"no name", {QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("3")}, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        ui().reset();
        for (const std::optional<QString> &answer : c.answers)
            ui().answerInput(answer);
        // A refusal opens a message that needs an answer of its own. The cancelled and the
        // nameless case queue none.
        if (!c.refusal.isEmpty())
            ui().answerMessage(mrOk);
        form.AddBtnClick();
        EXPECT_EQ(markersNamed(QStringLiteral("DXS10")), 0);
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].title, QStringLiteral("Adding marker"));
            EXPECT_EQ(ui().messages[0].instruction, c.refusal);
        }
    }
    // A name already in the database is reported by the source and not made twice.
    ui().reset();
    // The form is on chromosome X while D17S250 belongs to 17, so this also shows that names are
    // unique across chromosomes and not just within one.
    ui().answerInput(QStringLiteral("D17S250"));
    ui().answerInput(QStringLiteral("1"));
    ui().answerInput(QStringLiteral("1"));
    ui().answerMessage(mrOk);
    form.AddBtnClick();
    EXPECT_EQ(markersNamed(QStringLiteral("D17S250")), 1);
    EXPECT_EQ(ui().messages.at(0).instruction,
              QStringLiteral("The name of the marker must be unique."));
}

TEST_F(MarkersForms, gridEditsAreStoredAndRefusedValuesStayOut)
{
    fSettings.setChromosomeOrSet(QStringLiteral("17"));
    TGeneticMarkersForm form(nullptr, fSource.get());
    form.FormShow();
    TBoundQueryModel &model = form.markers();
    ASSERT_EQ(model.rowCount(), 3);
    // Columns: Name, Num Alleles, Rank, Provenance; row 1 is D17S100.
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("D17S100'b")));
    // Rank 9 would sort this marker last, yet the next line still reaches it at row 1. An edit
    // must not reorder the rows, or later edits by index would hit another marker.
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("9")));
    EXPECT_TRUE(model.setData(model.index(1, 3), QStringLiteral("O'Neil lab")));
    // Finding the row under its new name proves that the rename reached the table, and that the
    // apostrophe did not break the statement.
    EXPECT_EQ(markerField(QStringLiteral("D17S100'b"), "Rank").toInt(), 9);
    EXPECT_EQ(markerField(QStringLiteral("D17S100'b"), "Provenance").toString(),
              QStringLiteral("O'Neil lab"));

    ui().answerMessage(mrOk);
    // "six" is refused with one message. Both the table and the model must keep the old 6, so that
    // the grid does not show a value that was never stored.
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("six")));
    EXPECT_EQ(markerField(QStringLiteral("D17S100'b"), "NumAlleles").toInt(), 6);
    EXPECT_EQ(model.data(model.index(1, 1)).toInt(), 6);

    // Closing empties the model, but the reference stays valid because the form object still owns
    // it.
    form.FormClose();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(MarkersForms, pasteCreatesTheLinesMarkersAtTheGivenColumns)
{
    fSettings.setChromosomeOrSet(QStringLiteral("13"));
    TGeneticMarkersForm form(nullptr, fSource.get());
    form.FormShow();
    // A header whose name column holds a name already stored, a short line, an empty name.
    QGuiApplication::clipboard()->setText(QStringLiteral("lab\tD13S260\trank\talleles\r\n"
                                                         "lab\tD13S1\t4\t10\r\n"
                                                         "lab\r\n"
                                                         "lab\t\t5\tmany\r\n"));
    // With no positions remembered, the input box has to offer the default "1,2,3", which is
    // checked below.
    fSettings.setDefMarkerPos(QString());
    // The three positions count from 1 and stand for name, number of alleles and rank, in that
    // order. For the line "lab, D13S1, 4, 10" the answer 2,4,3 gives the name D13S1, 10 alleles
    // and rank 4.
    ui().answerInput(QStringLiteral("2,4,3"));
    ui().answerMessage(mrOk); // D13S260 is already stored
    form.PasteBtnClick();
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Paste marker definitions"));
    EXPECT_TRUE(
        ui().inputs[0].instruction.startsWith(QStringLiteral("Each record has 4 items.\n")));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("1,2,3"));
    EXPECT_EQ(fSettings.defMarkerPos(), QStringLiteral("2,4,3"));
    EXPECT_EQ(markersNamed(QStringLiteral("D13S260")), 1);
    EXPECT_EQ(markerField(QStringLiteral("D13S1"), "NumAlleles").toInt(), 10);
    EXPECT_EQ(markerField(QStringLiteral("D13S1"), "Rank").toInt(), 4);
    EXPECT_EQ(markerField(QStringLiteral("D13S1"), "Chromosome").toString(), QStringLiteral("13"));
    // The line with an empty name does create a marker. Its rank of 5 proves that the row exists,
    // so the 0 alleles checked next come from the text "many" and not from a missing row.
    EXPECT_EQ(markerField(QString(), "Rank").toInt(), 5);
    EXPECT_EQ(markerField(QString(), "NumAlleles").toInt(), 0);
    // Three rows show that the one-item line "lab" created nothing. QString compares null and
    // empty as equal, so the last entry matches whichever of the two is stored.
    EXPECT_EQ(names(form.markers()),
              QStringList({QStringLiteral("D13S260"), QStringLiteral("D13S1"), QString()}));

    // Answers that are refused create nothing; the answer is kept all the same.
    struct TCase
    {
        QString answer;
        QString instruction;
    };
    const std::vector<TCase> refused = {
        {QStringLiteral("2,4"), QStringLiteral("There must be three items in the list.")},
        {QStringLiteral("2,x,3"), QStringLiteral("The value is not numeric - x")},
        {QStringLiteral("2,0,3"), QStringLiteral("The value is not a column position - 0")},
    };
    // One complete line with a new name, so that a marker D13S2 would turn up if a refused answer
    // were acted on after all.
    QGuiApplication::clipboard()->setText(QStringLiteral("D13S2\t1\t1"));
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.answer.toStdString());
        ui().reset();
        ui().answerInput(c.answer);
        ui().answerMessage(mrOk);
        form.PasteBtnClick();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Pasting genetic markers"));
        EXPECT_EQ(ui().messages[0].instruction, c.instruction);
        // The answer is remembered even though it was refused, so the user can correct it next
        // time instead of typing it again.
        EXPECT_EQ(fSettings.defMarkerPos(), c.answer);
    }
    EXPECT_EQ(markersNamed(QStringLiteral("D13S2")), 0);
    // An empty clipboard asks nothing.
    ui().reset();
    QGuiApplication::clipboard()->clear();
    form.PasteBtnClick();
}

// ---- The marker sets form -------------------------------------------------------------------

TEST_F(MarkersForms, setsAreMadePerChromosomeAndFilledByTheirOwnIds)
{
    fSettings.setChromosomeOrSet(QStringLiteral("X"));
    TMarkerSetsForm form(nullptr, fSource.get());
    form.FormShow();
    auto &markers = child<QListWidget>(form, "MarkersLB");
    auto &inSet = child<QListWidget>(form, "SetMarkersLB");
    auto &sets = child<QComboBox>(form, "SetCB");
    EXPECT_EQ(comboTexts(sets), QStringList{QStringLiteral("No set")});
    EXPECT_EQ(itemTexts(markers), QStringList{QStringLiteral("DXS1")});
    EXPECT_FALSE(child<QToolButton>(form, "AddToSetBtn").isEnabled());
    EXPECT_FALSE(child<QToolButton>(form, "RemoveFromSetBtn").isEnabled());

    ui().answerInput(QStringLiteral("Panel"));
    ui().answerInput(QStringLiteral("Markers of the panel"));
    form.NewSetBtnClick();
    EXPECT_EQ(ui().inputs.at(0).instruction,
              QStringLiteral("Please enter the name of the new set of markers\nfor chromosome X"));
    // Sets store X as the number 23, whereas the markers' own table holds the letter X. Code that
    // joins or filters both tables by chromosome has to convert between the two.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Chromosome FROM MarkerSets WHERE Name = 'Panel'")).toString(),
        QStringLiteral("23"));
    // The new set is selected at once, so its id can be read from the form. It is kept to tell
    // this "Panel" from the one made on 17 later.
    const int xPanel = form.chosenSetID();
    EXPECT_EQ(sets.currentText(), QStringLiteral("Panel"));
    EXPECT_TRUE(child<QToolButton>(form, "AddToSetBtn").isEnabled());
    EXPECT_EQ(fSettings.DefMarkerSetName(), QStringLiteral("Panel"));

    // The arrow buttons work on the current row, so a row has to be made current before the
    // handler is called.
    markers.setCurrentRow(0);
    form.AddToSetBtnClick();
    EXPECT_EQ(members(xPanel), QStringList{QStringLiteral("DXS1")});
    EXPECT_TRUE(itemTexts(markers).isEmpty());

    // The same name again on X is refused; on 17 it is another set with its own members.
    ui().reset();
    // The lower-case spelling is refused as well, so names are compared without regard to case.
    // Just one input is queued, because the refusal comes before the description is asked for.
    ui().answerInput(QStringLiteral("panel"));
    ui().answerMessage(mrOk);
    form.NewSetBtnClick();
    EXPECT_EQ(ui().messages.at(0).instruction,
              QStringLiteral("This chromosome already has a marker set of that name."));
    choose(form, QStringLiteral("17"));
    ui().reset();
    ui().answerInput(QStringLiteral("Panel"));
    // An empty description is an answer and not a cancelled box, which would be std::nullopt, so
    // the set is still created.
    ui().answerInput(QString());
    form.NewSetBtnClick();
    const int panel17 = form.chosenSetID();
    EXPECT_NE(panel17, xPanel);
    EXPECT_TRUE(itemTexts(inSet).isEmpty());
    markers.setCurrentRow(markers.count() - 1);
    // The text is read before the click, since adding takes the marker out of this list.
    const QString moved = markers.currentItem()->text();
    form.AddToSetBtnClick();
    EXPECT_EQ(members(panel17), QStringList{moved});
    EXPECT_EQ(members(xPanel), QStringList{QStringLiteral("DXS1")});

    // Showing again lands on X's "Panel" with its member; removing moves it back.
    fSettings.setChromosomeOrSet(QStringLiteral("X"));
    TMarkerSetsForm again(nullptr, fSource.get());
    again.FormShow();
    // Both sets are called "Panel", so the remembered name alone is ambiguous. The remembered
    // chromosome X has to settle which one is opened.
    EXPECT_EQ(again.chosenSetID(), xPanel);
    auto &againInSet = child<QListWidget>(again, "SetMarkersLB");
    EXPECT_EQ(itemTexts(againInSet), QStringList{QStringLiteral("DXS1")});
    againInSet.setCurrentRow(0);
    again.RemoveFromSetBtnClick();
    EXPECT_TRUE(members(xPanel).isEmpty());
    EXPECT_EQ(itemTexts(child<QListWidget>(again, "MarkersLB")),
              QStringList{QStringLiteral("DXS1")});
    // "No set" empties the set's list and stops the arrows.
    auto &againSets = child<QComboBox>(again, "SetCB");
    againSets.setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the handler for a changed choice is called
    // directly.
    again.SetCBChange();
    EXPECT_FALSE(child<QToolButton>(again, "AddToSetBtn").isEnabled());
}

TEST_F(MarkersForms, aUserWhoMayOnlyReadChangesNothing)
{
    exec(QStringLiteral("INSERT INTO MarkerSets (MarkerSetID, Name, Description, Chromosome) "
                        "VALUES (5, 'Seventeen', '', '17')"));
    // Marker 601 is D17S250 from the fixtures, the name expected in the set's list below.
    exec(QStringLiteral("INSERT INTO GeneticMarkersSets (MarkerAndSetID, MarkerID, SetID) "
                        "VALUES (1, 601, 5)"));
    logOnReadOnly();
    fSettings.setChromosomeOrSet(QStringLiteral("17"));
    fSettings.setDefMarkerSetName(QStringLiteral("Seventeen"));

    TGeneticMarkersForm form(nullptr, fSource.get());
    form.FormShow();
    EXPECT_EQ(form.markers().rowCount(), 3);
    EXPECT_FALSE(child<QPushButton>(form, "AddBtn").isEnabled());
    EXPECT_FALSE(child<QPushButton>(form, "PasteBtn").isEnabled());
    EXPECT_FALSE(form.markers().flags(form.markers().index(0, 0)) & Qt::ItemIsEditable);
    // The model has to refuse the value itself. The missing editable flag only keeps a view from
    // opening an editor and does not stop a direct call.
    EXPECT_FALSE(form.markers().setData(form.markers().index(0, 0), QStringLiteral("renamed")));
    // The buttons are disabled, but their handlers are called all the same, to show that they
    // check the user's rights on their own. No answers are queued for them.
    form.AddBtnClick();
    QGuiApplication::clipboard()->setText(QStringLiteral("D17S9\t1\t1"));
    form.PasteBtnClick();
    EXPECT_EQ(markersNamed(QStringLiteral("renamed")) + markersNamed(QStringLiteral("D17S9")), 0);

    TMarkerSetsForm sets(nullptr, fSource.get());
    sets.FormShow();
    EXPECT_EQ(itemTexts(child<QListWidget>(sets, "SetMarkersLB")),
              QStringList{QStringLiteral("D17S250")});
    EXPECT_FALSE(child<QToolButton>(sets, "AddToSetBtn").isEnabled());
    EXPECT_FALSE(child<QToolButton>(sets, "RemoveFromSetBtn").isEnabled());
    EXPECT_FALSE(child<QPushButton>(sets, "NewSetBtn").isEnabled());
    // A member is made current first, so that the remove handler has something it could delete and
    // the unchanged set below means something.
    child<QListWidget>(sets, "SetMarkersLB").setCurrentRow(0);
    sets.RemoveFromSetBtnClick();
    sets.NewSetBtnClick();
    EXPECT_EQ(members(5), QStringList{QStringLiteral("D17S250")});
}
