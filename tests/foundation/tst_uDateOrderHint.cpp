/*
 * Tests the label that showDateOrderBeside puts to the right of a date box to tell in which order
 * a date is typed. One parameterized test runs over a grid, a form and a nested box layout, each
 * built by a function in the table, and checks the label's text, place and visibility and the tab
 * order. A last test shows that a box outside a layout gets no label.
 */
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uDateDisplay.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A form with a date box between two other boxes, laid out one way.
struct HintCase
{
    const char *name;
    // The three boxes already have the form as parent, so the function only arranges them; the tab
    // order comes from the order in which they were created.
    std::function<void(QWidget &form, QLineEdit *before, QLineEdit *date, QLineEdit *after)> layOut;
};

void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << c.name;
}

const HintCase kHintCases[] = {
    {"grid",
     [](QWidget &form, QLineEdit *before, QLineEdit *date, QLineEdit *after) {
         auto *grid = new QGridLayout(&form);
         grid->addWidget(new QLabel(QStringLiteral("Date of birth:")), 1, 0);
         grid->addWidget(before, 0, 1);
         grid->addWidget(date, 1, 1);
         grid->addWidget(after, 2, 1);
     }},
    {"form",
     [](QWidget &form, QLineEdit *before, QLineEdit *date, QLineEdit *after) {
         auto *rows = new QFormLayout(&form);
         rows->addRow(QStringLiteral("Name:"), before);
         rows->addRow(QStringLiteral("Date of birth:"), date);
         rows->addRow(QStringLiteral("Age:"), after);
     }},
    {"nestedBox",
     [](QWidget &form, QLineEdit *before, QLineEdit *date, QLineEdit *after) {
         auto *outer = new QVBoxLayout(&form);
         // The date box sits in an inner layout, not the form's own, with another box directly to
         // its right, so the label has to go between the two.
         auto *line = new QHBoxLayout;
         outer->addLayout(line);
         line->addWidget(before);
         line->addWidget(date);
         line->addWidget(after);
     }},
};

class DateOrderHint : public ::testing::TestWithParam<HintCase>
{
};

} // namespace

TEST_P(DateOrderHint, standsRightOfTheBoxAndFollowsItsVisibility)
{
    // The label shows the process-wide date order in small letters, so the order is pinned for the
    // text expected below.
    const TDateFormatGuard format(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    QWidget form;
    auto *before = new QLineEdit(&form);
    auto *date = new QLineEdit(&form);
    // The label's own name is built from this one: DOBEB gives DOBEBOrderLbl.
    date->setObjectName(QStringLiteral("DOBEB"));
    auto *after = new QLineEdit(&form);
    GetParam().layOut(form, before, date, after);

    QLabel *label = showDateOrderBeside(date);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("DOBEBOrderLbl")), label);
    EXPECT_EQ(label->text(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(label->toolTip(),
              QStringLiteral("Dates may also be typed year first, as yyyy-mm-dd."));
    // Neither is moved to another parent, and Tab still goes from box to box as before.
    EXPECT_EQ(date->parentWidget(), &form);
    EXPECT_EQ(before->nextInFocusChain(), date);
    EXPECT_EQ(date->nextInFocusChain(), after);

    form.resize(480, 160);
    // A child counts as visible only while its parents are shown, so the form must be shown before
    // the label is asked.
    form.show();
    // Places the boxes at once; otherwise the geometry could wait for the event loop, which does
    // not run here.
    form.layout()->activate();
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(label->geometry().left(), date->geometry().right());
    EXPECT_EQ(label->geometry().center().y(), date->geometry().center().y());
    EXPECT_FALSE(label->geometry().intersects(after->geometry()));

    // Hiding or showing the date box must take the label along without a further call.
    date->hide();
    EXPECT_FALSE(label->isVisible());
    date->show();
    EXPECT_TRUE(label->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Layouts,
                         DateOrderHint,
                         ::testing::ValuesIn(kHintCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DateOrderHintOutsideALayout, isNotMade)
{
    QWidget form;
    auto *date = new QLineEdit(&form);
    EXPECT_EQ(showDateOrderBeside(date), nullptr);
    // Null alone would not be enough: no label may be left behind as a child of the form either.
    EXPECT_EQ(form.findChild<QLabel *>(), nullptr);
}
