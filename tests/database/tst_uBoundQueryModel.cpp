/*
 * Drives an editable table model over the markers of individual 10011 and checks both sides of an
 * edit: what the model shows and what a direct SELECT finds in the table. The fixture opens the
 * model in SetUp behind a statement recorder, which can also refuse updates, and then clears the
 * record so that a test counts its own statements alone. Text goes in through setData; an accepted
 * value becomes one UPDATE, and a refused one leads to a message that the scripted ui() answers.
 */
#include "TSQLiteSource.h"
#include "database/uBoundQueryModel.h"

#include <gtest/gtest.h>

// The grid model over a bound query: a cell edited is one bound UPDATE of its column keyed by
// the row's key fields; what the column does not take, and what the database refuses, leaves
// the cell as it was and tells the user.

namespace {

class BoundQueryModel : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fModel = std::make_unique<TBoundQueryModel>(fModule->PedigreeDBConnection);
        // Each entry gives the field, its caption and whether it may be edited. An empty caption
        // falls back to the field name, so column 1 is headed "Allele1".
        fModel->setColumns({{QStringLiteral("MarkerName"), QStringLiteral("Marker"), false},
                            {QStringLiteral("Allele1"), QString(), true},
                            {QStringLiteral("Allele2"), QString(), true}});
        // The key fields are selected by the query but are not among the columns. Their order here
        // is the order of the parameters after the new value: IndividualID is :param1 and MarkerID
        // :param2.
        fModel->setTarget(QStringLiteral("IndAlleles"),
                          {QStringLiteral("IndividualID"), QStringLiteral("MarkerID")});
        fModel->setMessageTitle(QStringLiteral("Editing marker data"));
        // The statement is recorded before it is answered, so a refused UPDATE still counts as
        // one. Other statements are let through, which lets the model open and reopen whatever the
        // flag says.
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            fStatements.push_back({sql, values});
            return !sql.startsWith(QLatin1String("UPDATE")) || !fRefuseUpdates;
        });
        ASSERT_TRUE(fModel->open(kQuery, {10011}));
        // The recorder was in place before open(), so the SELECT has been recorded by now and
        // would spoil the counts in the tests.
        fStatements.clear();
    }

    // Reads the table past the model, so a value kept just in the model's own rows would not pass
    // for a stored one. The column name is spliced into the text because SQL cannot bind a name.
    QVariant stored(const char *column, int marker)
    {
        return scalar(QStringLiteral("SELECT ") + QLatin1String(column)
                      + QStringLiteral(" FROM IndAlleles WHERE IndividualID=10011 AND MarkerID=")
                      + QString::number(marker));
    }

    // The ORDER BY fixes the rows the tests address: row 0 is marker 601 and row 1 is marker 602.
    // The last two fields are there for the key of the UPDATE, so the model shows three columns of
    // five fields.
    const QString kQuery = QStringLiteral(
        "SELECT GeneticMarkers.MarkerName, IndAlleles.Allele1, IndAlleles.Allele2, "
        "IndAlleles.IndividualID, IndAlleles.MarkerID FROM IndAlleles INNER JOIN GeneticMarkers "
        "ON IndAlleles.MarkerID = GeneticMarkers.MarkerID WHERE IndAlleles.IndividualID=:param0 "
        "ORDER BY GeneticMarkers.Rank;");
    std::unique_ptr<TBoundQueryModel> fModel;
    std::vector<std::pair<QString, QVariantList>> fStatements;
    // Read by the recorder at every statement, so a test may switch it after the model is open.
    bool fRefuseUpdates = false;
};

TEST_F(BoundQueryModel, showsTheRowsOfTheBoundQuery)
{
    ASSERT_EQ(fModel->rowCount(), 2);
    EXPECT_EQ(fModel->columnCount(), 3);
    EXPECT_EQ(fModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Marker"));
    EXPECT_EQ(fModel->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Allele1"));
    EXPECT_EQ(fModel->data(fModel->index(0, 0)).toString(), QStringLiteral("D17S250"));
    EXPECT_EQ(fModel->data(fModel->index(0, 2)).toInt(), 5);
    // MarkerID is not a shown column, yet its value can be read by field name, here in another
    // letter case.
    EXPECT_EQ(fModel->fieldValue(1, QStringLiteral("markerid")).toInt(), 602);
    EXPECT_EQ(fModel->findRow(QStringLiteral("MarkerName"), QStringLiteral("d13s260")), 1);
    EXPECT_EQ(fModel->findRow(QStringLiteral("MarkerName"), QStringLiteral("D2S123")), -1);
    EXPECT_FALSE(fModel->flags(fModel->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(fModel->flags(fModel->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(BoundQueryModel, anEditIsOneBoundUpdateOfItsColumn)
{
    std::vector<std::pair<int, QString>> written;
    QObject::connect(
        fModel.get(), &TBoundQueryModel::cellWritten, [&written](int row, const QString &field) {
            written.push_back({row, field});
        });

    // The blanks around the number are dropped, and the value is bound as the number 12.
    ASSERT_TRUE(fModel->setData(fModel->index(1, 2), QStringLiteral(" 12 ")));
    ASSERT_EQ(fStatements.size(), 1u);
    EXPECT_EQ(fStatements[0].first,
              QStringLiteral("UPDATE IndAlleles SET Allele2=:param0 WHERE IndividualID=:param1 "
                             "AND MarkerID=:param2;"));
    EXPECT_EQ(fStatements[0].second.at(0).toLongLong(), 12);
    EXPECT_EQ(fStatements[0].second.at(2).toInt(), 602);
    EXPECT_EQ(stored("Allele2", 602).toInt(), 12);
    EXPECT_EQ(stored("Allele2", 601).toInt(), 5); // the other row is untouched
    EXPECT_EQ(fModel->data(fModel->index(1, 2)).toInt(), 12);
    // The signal names the row and the field, not the column index: cell (1, 2) is reported as row
    // 1, "Allele2".
    EXPECT_EQ(written, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("Allele2")}}));

    // Emptied, the cell stores NULL.
    ASSERT_TRUE(fModel->setData(fModel->index(0, 1), QString()));
    EXPECT_TRUE(stored("Allele1", 601).isNull());
    EXPECT_FALSE(fModel->data(fModel->index(0, 1)).isValid());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(BoundQueryModel, aRefusedValueRevertsWithAMessage)
{
    struct Case
    {
        const char *typed;
        bool databaseRefuses;
        const char *instruction;
    };
    // The first three texts fail the whole-number test before any SQL is sent, so no statement is
    // recorded. "9" passes it and reaches the database, so one UPDATE is recorded and then
    // refused.
    const Case cases[] = {
        {"seven", false, "The value is not a whole number - seven"},
        {"1.5", false, "The value is not a whole number - 1.5"},
        {"3'; DROP TABLE IndAlleles; --",
         false,
         "The value is not a whole number - 3'; DROP TABLE IndAlleles; --"},
        {"9", true, "The value could not be stored."},
    };
    for (const Case &c : cases) {
        ui().reset();
        fStatements.clear();
        fRefuseUpdates = c.databaseRefuses;
        // The answer must be queued before setData, which shows the message while it runs.
        ui().answerMessage(mrOk);
        EXPECT_FALSE(fModel->setData(fModel->index(0, 1), QString::fromUtf8(c.typed))) << c.typed;
        ASSERT_EQ(ui().messages.size(), 1u) << c.typed;
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Editing marker data"));
        EXPECT_EQ(ui().messages[0].instruction, QString::fromUtf8(c.instruction));
        EXPECT_EQ(fStatements.size(), c.databaseRefuses ? 1u : 0u) << c.typed;
        // Both the model and the table must still hold 3, so a case that slipped through would
        // also show up in the cases after it.
        EXPECT_EQ(fModel->data(fModel->index(0, 1)).toInt(), 3) << c.typed;
        EXPECT_EQ(stored("Allele1", 601).toInt(), 3) << c.typed;
    }
}

TEST_F(BoundQueryModel, aReadOnlyModelEditsNothing)
{
    fModel->setReadOnly(true);
    for (int column = 0; column < fModel->columnCount(); ++column)
        EXPECT_FALSE(fModel->flags(fModel->index(0, column)) & Qt::ItemIsEditable) << column;
    // The refusal is in setData itself and not just in the flags, and it is silent: no statement
    // and no message.
    EXPECT_FALSE(fModel->setData(fModel->index(0, 1), QStringLiteral("8")));
    // The name column is never written, whoever edits.
    fModel->setReadOnly(false);
    EXPECT_FALSE(fModel->setData(fModel->index(0, 0), QStringLiteral("D1")));
    EXPECT_TRUE(fStatements.empty());
    EXPECT_EQ(stored("Allele1", 601).toInt(), 3);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(BoundQueryModel, reopenReadsTheRowsAgainAndCloseForgetsThem)
{
    // Both changes go round the model. The first must stay unseen until reopen(), so the cell
    // still reads 1; the second belongs to individual 10012 and would add a third row if the bound
    // value were lost.
    exec(QStringLiteral("UPDATE IndAlleles SET Allele1=4 WHERE IndividualID=10011 AND "
                        "MarkerID=602"));
    exec(QStringLiteral("INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) VALUES "
                        "(10012, 601, 6, 6)"));
    EXPECT_EQ(fModel->data(fModel->index(1, 1)).toInt(), 1);
    ASSERT_TRUE(fModel->reopen());
    EXPECT_EQ(fModel->rowCount(), 2); // still the bound individual's rows
    EXPECT_EQ(fModel->data(fModel->index(1, 1)).toInt(), 4);
    // The statement ran again with the same bound value.
    ASSERT_FALSE(fStatements.empty());
    EXPECT_EQ(fStatements.back().second, QVariantList{10011});

    fModel->close();
    EXPECT_FALSE(fModel->isOpen());
    EXPECT_EQ(fModel->rowCount(), 0);
    // After close() there is no query left to run again, so reopen() fails instead of bringing the
    // old rows back.
    EXPECT_FALSE(fModel->reopen());

    // A statement that fails leaves the model closed and empty.
    EXPECT_FALSE(fModel->open(QStringLiteral("SELECT Nothing FROM NoSuchTable;")));
    EXPECT_FALSE(fModel->isOpen());
    EXPECT_EQ(fModel->rowCount(), 0);
}

} // namespace
