/*
 * Edits a stored person through the data form and compares the SQL it sends with the columns the
 * edited fields should touch. A recorder gathers the UPDATE statements on the individuals table
 * while a table of cases is worked through, each case acting on the form and closing it with OK.
 * columnsOf turns the expected fields into column names, to be compared with those setColumns
 * finds in the statement.
 */
#include "TStoredFamilyForm.h"
#include "database/uIndividualColumns.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The data form on a family read from the pedigree database: what the user touches reaches the
// individual's row in one update of exactly those columns.

namespace {

class StoredDataForm : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        TStoredFamilyForm::SetUp();
        // The recorder is installed after the base class has set up the family, so only later
        // statements are seen. Returning true lets them run, which the values read at the end of
        // the test depend on.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            if (sql.startsWith(QLatin1String("UPDATE individuals"), Qt::CaseInsensitive))
                fUpdates << sql;
            return true;
        });
    }

    void editAndOK(const std::function<void(QDialog &)> &act)
    {
        scriptedPresenter().answerModal([act](QDialog &form) {
            act(form);
            form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return form.result();
        });
        fForm->showIndividualDataForm(*fWife, 0, false);
    }
    // Walks the fields in enum order and lists a column once even when several fields share it.
    // Lower case keeps differences in the spelling of column names out of the comparison.
    static QStringList columnsOf(setSymInfo fields)
    {
        QStringList columns;
        for (int m = 0; m < enumCount<eSymInfo>; ++m)
            if (fields.contains(eSymInfo(m)))
                for (const TIndividualColumn *column : individualColumnsOf(eSymInfo(m)))
                    if (!columns.contains(column->updateColumn().toLower()))
                        columns << column->updateColumn().toLower();
        return columns;
    }

    QStringList fUpdates;
};

} // namespace

TEST_F(StoredDataForm, eachUserActionIsOneUpdateOfExactlyItsColumns)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog &)> act;
        setSymInfo fields;
    };
    const auto edit = [](QDialog &form, const char *name, const char *text) {
        form.findChild<QLineEdit *>(QLatin1String(name))->setText(QString::fromUtf8(text));
    };
    // The cases share one form, person and database, and changes stay stored from case to case.
    // The final reads therefore also show that later updates did not undo "Seán" or "Paddy's",
    // whose apostrophe must survive the SQL.
    const Case cases[] = {
        {"untouched", [](QDialog &) {}, {}},
        {"first name", [&](QDialog &f) { edit(f, "propFirstName", "Seán"); }, {siFirstName}},
        {"names and city",
         [&](QDialog &f) {
             edit(f, "propKnownAs", "Paddy's");
             edit(f, "propCity", "Kinsale");
         },
         {siKnownAs, siCity}},
        {"sex",
         [](QDialog &f) {
             f.findChild<QComboBox *>(QStringLiteral("propSex"))->setCurrentIndex(int(sexUnknown));
         },
         {siSex}},
        {"comment",
         [](QDialog &f) {
             f.findChild<QPlainTextEdit *>(QStringLiteral("CommentEB"))
                 ->setPlainText(QStringLiteral("Stopped smoking"));
         },
         {siComment}},
    };
    for (const Case &c : cases) {
        fUpdates.clear();
        editAndOK(c.act);
        if (c.fields.isEmpty()) {
            EXPECT_TRUE(fUpdates.isEmpty()) << c.name;
            continue;
        }
        // Exactly one statement is allowed: the two edits of known-as and city must share an
        // update. The assertion also guards the access to fUpdates[0].
        ASSERT_EQ(fUpdates.size(), 1) << c.name;
        EXPECT_EQ(setColumns(fUpdates[0]), columnsOf(c.fields)) << c.name;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT Forenames FROM Individuals WHERE "
                                    "InternalIndividualID=10012"))
                  .toString(),
              QStringLiteral("Seán"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT OtherNameKnownAs FROM Individuals WHERE "
                                    "InternalIndividualID=10012"))
                  .toString(),
              QStringLiteral("Paddy's"));
    // White space around the stored comment is ignored; only the text itself is compared.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Comments FROM Individuals WHERE "
                                    "InternalIndividualID=10012"))
                  .toString()
                  .trimmed(),
              QStringLiteral("Stopped smoking"));
}
