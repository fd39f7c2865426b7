/*
 * Builds a page with two independent groups, one for partial dates and one for age texts, that
 * show how typed text is read and written back. In each group a single update function reads the
 * inputs afresh and refills the result labels; it runs once at creation and again whenever an
 * input changes. Nothing is kept between runs apart from the widgets themselves, which belong to
 * their parents. The date format is shared by the whole program, so the date group changes it only
 * under a guard.
 */
#include "datesPage.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Writes the set as its members in braces, for example "{dcDay, dcMonth}"; an empty set gives
// "{}".
QString certaintyText(TDateCertainties certainty)
{
    // Indexed by the enumerator's value, so the names must stand in the order of eDateCertainties,
    // with one for each. A new enumerator without a name here would make the loop read past the
    // end.
    static const char *const kNames[] = {
        "dcNoDate", "dcEntire", "dcDay", "dcMonth", "dcYear", "dcNoMonth", "dcNoDay"};
    QStringList names;
    for (int i = 0; i < enumCount<eDateCertainties>; ++i)
        if (certainty.contains(static_cast<eDateCertainties>(i)))
            names << QString::fromLatin1(kNames[i]);
    return QStringLiteral("{") + names.join(QStringLiteral(", ")) + QStringLiteral("}");
}

QString ageFlagsText(int code)
{
    // Negative codes are results, not flags, and must be dealt with first: -1 has all its bits set
    // and would match each flag below.
    if (code < 0)
        return code == kNoAge ? QStringLiteral("no age or unreadable (-1)")
                              : QStringLiteral("no number (-2)");
    static const struct
    {
        int flag;
        const char *name;
    } kFlags[] = {{kAgeAbout, "about"},
                  {kAgeDecade, "decade"},
                  {kAgeOrMore, "or more"},
                  {kAgeRangeOf5, "range of five"},
                  {kAgeRangeOf10, "range of ten"},
                  {kAgeMonths, "months"},
                  {kAgeWeeks, "weeks"},
                  {kAgeDays, "days"},
                  {kAgeHours, "hours"},
                  {kAgeLessThan, "less than"}};
    QStringList names;
    // The flags are separate bits, so one code can collect several names, listed in the order of
    // the table.
    for (const auto &entry : kFlags)
        if (code & entry.flag)
            names << QString::fromLatin1(entry.name);
    // Shows the code in decimal and hexadecimal, then the number left when the flag bits are
    // masked off. Without flags the last place is filled with an empty string.
    return QStringLiteral("%1 = 0x%2: number %3 %4")
        .arg(code)
        .arg(code, 0, 16)
        .arg(code & kAgeNumberMask)
        .arg(names.isEmpty()
                 ? QString()
                 : QStringLiteral("(") + names.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

QWidget *datesGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Partial date"), parent);
    auto *form = new QFormLayout(group);
    // The visible text explains the order; the format string that update uses is the item's data.
    // Rewording an entry is harmless as long as its data stays.
    auto *processOrder = new QComboBox(group);
    processOrder->addItem(QStringLiteral("DD/MM/YYYY (day, month, year)"),
                          QStringLiteral("DD/MM/YYYY"));
    processOrder->addItem(QStringLiteral("MM/DD/YYYY (month, day, year)"),
                          QStringLiteral("MM/DD/YYYY"));
    processOrder->addItem(QStringLiteral("YYYY/MM/DD (year, month, day)"),
                          QStringLiteral("YYYY/MM/DD"));
    processOrder->addItem(QStringLiteral("D/M/YYYY (one-digit day and month)"),
                          QStringLiteral("D/M/YYYY"));
    auto *ownOrder = new QComboBox(group);
    // -1 stands for "set no order of its own". update tells it from the real types by its sign.
    ownOrder->addItem(QStringLiteral("as the format"), -1);
    ownOrder->addItem(QStringLiteral("dtUSA"), int(dtUSA));
    ownOrder->addItem(QStringLiteral("dtUK"), int(dtUK));
    ownOrder->addItem(QStringLiteral("dtEuropean"), int(dtEuropean));
    ownOrder->addItem(QStringLiteral("dtStandard"), int(dtStandard));
    auto *future = new QCheckBox(QStringLiteral("Allow future dates"), group);
    auto *input = new QLineEdit(QStringLiteral("15?/06/1960"), group);
    auto *value = new QLabel(group);
    auto *certainty = new QLabel(group);
    auto *error = new QLabel(group);
    auto *written = new QLabel(group);
    auto *checked = new QLabel(group);
    for (QLabel *label : {value, certainty, error, written, checked})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Date format"), processOrder);
    form->addRow(QStringLiteral("Date's own order"), ownOrder);
    form->addRow(QString(), future);
    form->addRow(QStringLiteral("Text"), input);
    form->addRow(QStringLiteral("Value"), value);
    form->addRow(QStringLiteral("Certainty"), certainty);
    form->addRow(QStringLiteral("Error"), error);
    form->addRow(QStringLiteral("Written back"), written);
    form->addRow(QStringLiteral("Questionnaire check"), checked);

    // Captures by value because it outlives this function: it copies the widget pointers, which
    // stay valid as long as the group does.
    auto update = [=] {
        // The page's format holds only while it reads; the rest of the program keeps its own.
        TDateFormatGuard format(processOrder->currentData().toString(), QLatin1Char('/'));
        TRezuzDate date;
        if (ownOrder->currentData().toInt() >= 0) {
            // This second guard ends with the block, before the text is read, so that setting the
            // date's own order does not replace the format chosen for the page.
            TDateFormatGuard restore;
            date.setLocale(static_cast<eDateTypes>(ownOrder->currentData().toInt()));
        }
        // Set before the text is handed over, so that the choice is in force when the date is
        // read.
        date.setAllowFutureDates(future->isChecked());
        date.setAsString(input->text());
        value->setText(date.isNull() ? QStringLiteral("no date (%1)").arg(date.AsDateTime())
                                     : QStringLiteral("%1 (%2)")
                                           .arg(date.AsDateTime())
                                           .arg(date.toQDate().toString(Qt::ISODate)));
        certainty->setText(certaintyText(date.certainty()));
        error->setText(date.error() ? date.errorString() : QStringLiteral("none"));
        written->setText(QStringLiteral("\"%1\"").arg(date.AsString()));
        // The check gets a copy it can change, so the input box stays as typed. The message shows
        // the copy as it is after the call.
        QString text = input->text();
        TDateCertainties marks;
        // The condition is evaluated before either branch, so text and marks already hold the
        // check's results. Passing both to one arg() call keeps a "%2" typed by the user from
        // being taken for a placeholder.
        checked->setText(
            checkDateText(text, marks, true)
                ? QStringLiteral("accepted as \"%1\" %2").arg(text, certaintyText(marks))
                : QStringLiteral("refused"));
    };
    // With the group as context object, the connections end when it is destroyed and the captured
    // pointers are not used after that.
    QObject::connect(input, &QLineEdit::textChanged, group, update);
    QObject::connect(processOrder, &QComboBox::currentIndexChanged, group, update);
    QObject::connect(ownOrder, &QComboBox::currentIndexChanged, group, update);
    QObject::connect(future, &QCheckBox::toggled, group, update);
    // Fills the labels for the sample text, since no signal has been sent yet.
    update();
    return group;
}

QWidget *agesGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Age text"), parent);
    auto *form = new QFormLayout(group);
    auto *input = new QLineEdit(QStringLiteral("c40-45mths"), group);
    auto *code = new QLabel(group);
    auto *written = new QLabel(group);
    auto *withFont = new QLabel(group);
    auto *check = new QPushButton(QStringLiteral("Check as the age box does"), group);
    auto *checkResult = new QLabel(group);
    form->addRow(QStringLiteral("Text"), input);
    form->addRow(QStringLiteral("Code"), code);
    form->addRow(QStringLiteral("Written back"), written);
    form->addRow(QStringLiteral("With this page's font"), withFont);
    form->addRow(check, checkResult);
    auto update = [=] {
        const int value = textToAgeCode(input->text());
        code->setText(ageFlagsText(value));
        written->setText(QStringLiteral("\"%1\"").arg(ageToText(value)));
        // Writes the same code again for the label's own font, so the two rows show whether the
        // font changes the text.
        withFont->setText(QStringLiteral("\"%1\"").arg(ageToText(value, withFont->font())));
        // Removes the verdict on the earlier text; otherwise "accepted" could stand beside text
        // that was never checked.
        checkResult->clear();
    };
    QObject::connect(input, &QLineEdit::textChanged, group, update);
    // Checked only on request, unlike the rows above, which follow each keystroke.
    QObject::connect(check, &QPushButton::clicked, group, [=] {
        checkResult->setText(checkAgeText(input->text()) ? QStringLiteral("accepted")
                                                         : QStringLiteral("refused"));
    });
    update();
    return group;
}

} // namespace

// The page belongs to the parent; with a null parent the caller has to delete it. The groups
// belong to the page, and the stretch at the end keeps them together at the top.
QWidget *createDatesPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(datesGroup(page));
    layout->addWidget(agesGroup(page));
    layout->addStretch();
    return page;
}
