/*
 * Builds each form of a table under two date formats in turn and compares the label that goes with
 * each listed date box with the order expected for that format. A table row pairs a factory with
 * the object names of the boxes, and the parameterised test runs once per row. The format is set
 * before the factory is called, so the form is constructed with it in force.
 */
#include "admin/forms/uUserLogsForm.h"
#include "dataentry/forms/uDiagnosisDetailsForm.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "foundation/uRezuzDate.h"
#include "sources/forms/uFamilyQForm.h"
#include "sources/forms/uQuestionnaireRecord.h"
#include "window/forms/uQuickIndForm.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

// Every box where a date is typed or picked says beside it which order it expects.

namespace {

struct DateBoxesCase
{
    const char *form;
    std::function<std::unique_ptr<QWidget>(QWidget &owner)> make;
    std::vector<const char *> boxes;
};

// GoogleTest finds this by argument-dependent lookup and prints the form's name for a failing
// parameter instead of the struct's raw bytes.
void PrintTo(const DateBoxesCase &c, std::ostream *os)
{
    *os << c.form;
}

// Ignores the owner, so the form has no parent and only the returned pointer deletes it.
template <typename Form> std::unique_ptr<QWidget> plain(QWidget &)
{
    return std::make_unique<Form>();
}

const DateBoxesCase kDateBoxes[] = {
    {"TIndDataForm",
     [](QWidget &owner) { return std::make_unique<TIndDataForm>(&owner); },
     {"DOBEB", "DODEB"}},
    {"TQuickIndForm", plain<TQuickIndForm>, {"DOBEB", "DODEB"}},
    {"TDiagnosisDetailsForm", plain<TDiagnosisDetailsForm>, {"DateEB1", "DateEB2", "DateEB3"}},
    {"TPedigreeInfoForm",
     plain<TPedigreeInfoForm>,
     {"DateCreatedEB", "DateTakenEB", "ReviewDateEB"}},
    {"TFindPedigreeForm", plain<TFindPedigreeForm>, {"DOBEB"}},
    {"TUserLogsForm", plain<TUserLogsForm>, {"FromDTP", "ToDTP"}},
    {"TQuestionnaireRecordForm", plain<TQuestionnaireRecordForm>, {"DOBEB", "DODEB"}},
    {"TFamilyQForm",
     [](QWidget &) { return std::make_unique<TFamilyQForm>(nullptr, false); },
     {"DOBEB"}},
};

class DateBoxes : public ::testing::TestWithParam<DateBoxesCase>
{
};

} // namespace

TEST_P(DateBoxes, sayWhichOrderTheyExpect)
{
    // The two expected texts differ, so a label with fixed wording fails at least one pass.
    for (const auto &[format, separator, order] : {std::tuple{"DD/MM/YYYY", '/', "dd/mm/yyyy"},
                                                   std::tuple{"YYYY-MM-DD", '-', "yyyy-mm-dd"}}) {
        SCOPED_TRACE(order);
        const TDateFormatGuard guard(QString::fromLatin1(format), QLatin1Char(separator));
        // Declared before the form so that it is destroyed after it: a form parented to it is
        // deleted by its unique_ptr first and leaves the owner's child list, which avoids a double
        // delete.
        QWidget owner;
        const std::unique_ptr<QWidget> form = GetParam().make(owner);
        for (const char *box : GetParam().boxes) {
            const QString name = QString::fromLatin1(box);
            ASSERT_NE(form->findChild<QWidget *>(name), nullptr) << box;
            // The label is found by the box's name plus a suffix, so DOBEB needs a label named
            // DOBEBOrderLbl.
            const auto *label = form->findChild<QLabel *>(name + QStringLiteral("OrderLbl"));
            ASSERT_NE(label, nullptr) << box;
            EXPECT_EQ(label->text(), QLatin1String(order)) << box;
        }
    }
}

// The form name becomes the test's suffix, so it must be unique in the table and a valid test
// name.
INSTANTIATE_TEST_SUITE_P(Forms, DateBoxes, ::testing::ValuesIn(kDateBoxes), [](const auto &info) {
    return std::string(info.param.form);
});
