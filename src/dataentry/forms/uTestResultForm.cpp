/*
 * Asks for one genetic test result and hands it back through the form's public fields, without
 * writing to the database. Each call of execute reads the tests and kinds again and fills the
 * controls from those fields, then runs the dialog modally. The kind kept beside the chosen test
 * decides whether the outcome is a tick or a number. For an edited result, what was shown is
 * remembered, so OK can tell an untouched entry from a changed one. OK checks everything before it
 * assigns any field, so a refusal leaves the caller's values as they were.
 */
#include "dataentry/forms/uTestResultForm.h"

#include "database/uPedigreeDataModule.h"
#include "database/uTestResultQueries.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uResultReading.h"
#include "ui_uTestResultForm.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QLocale>
#include <QPushButton>

namespace {

constexpr int kHelpContext = 1880;
const QString kTitle = QStringLiteral("Test results");

void refuse(const QString &text)
{
    showMessageDialog(kTitle, text, QString(), cbOK, 0, tiError);
}

} // namespace

TTestResultForm::TTestResultForm(TDataConnection &connection, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TTestResultForm>())
    , fConnection(connection)
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TTestResultForm"));
    // The line edit owns the validator. It lets unfinished input such as a lone minus sign stand
    // while typing, so OKBtnClick reads the text again before accepting it.
    auto *validator = new QDoubleValidator(fUi->ValueEdit);
    validator->setDecimals(5);
    validator->setNotation(QDoubleValidator::StandardNotation);
    fUi->ValueEdit->setValidator(validator);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TTestResultForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    // QComboBox emits activated only for a choice by the user, so FormShow can fill the list and
    // set its index without running testChosen.
    connect(fUi->TestCB, &QComboBox::activated, this, &TTestResultForm::testChosen);
    fUi->TestDatePicker->setDisplayFormat(shownDatePattern());
    fUi->ReceivedDatePicker->setDisplayFormat(shownDatePattern());
    showDateOrderBeside(fUi->TestDatePicker);
    showDateOrderBeside(fUi->ReceivedDatePicker);
    // The received date means something only while a result is marked as come.
    fUi->ReceivedDatePicker->setEnabled(false);
    // A tick set in code emits toggled as well, so FormShow enables the picker just by restoring a
    // received result.
    connect(fUi->ReceivedCheck, &QCheckBox::toggled, fUi->ReceivedDatePicker, &QWidget::setEnabled);
}

TTestResultForm::~TTestResultForm() = default;

QDate TTestResultForm::receivedDate(const QDate &picked, const QDate &testDate)
{
    return picked < testDate ? testDate : picked;
}

bool TTestResultForm::showsReceived(const QDateTime &received)
{
    // As the drawing and the report read it: a received date given, whatever the test's date.
    return isTestDate(received.date());
}

// The word is compared first because it is not a number. Otherwise the value must equal 1 exactly:
// "1" shows a tick, while "12.5" and an empty value do not.
bool TTestResultForm::showsPositive(const QString &value)
{
    if (value == positiveResultText())
        return true;
    const std::optional<QVariant> number = boundResultValue(value, QLocale());
    return number && !number->isNull() && number->toDouble() == 1;
}

int TTestResultForm::execute()
{
    FormShow();
    return presenter().execModal(*this);
}

// The steps depend on each other: the list must be filled before the test is looked up, the test
// selected before the layout asks for its kind, and the snapshot taken last.
void TTestResultForm::FormShow()
{
    // 1. The tests and the kinds' descriptions.
    isBoolResult = false;
    fUi->TestCB->clear();
    fKindDescriptions.clear();
    if (TStatementResult tests = fConnection.run(testListStatement()); tests.ok()) {
        while (tests.query.next()) {
            fUi->TestCB->addItem(tests.query.value(QStringLiteral("Name")).toString(),
                                 tests.query.value(QStringLiteral("TestID")).toInt());
            // The kind sits one role above Qt::UserRole, which already holds the TestID that
            // findData and currentData use by default.
            fUi->TestCB->setItemData(fUi->TestCB->count() - 1,
                                     tests.query.value(QStringLiteral("TestKind")).toInt(),
                                     Qt::UserRole + 1);
        }
    } else {
        showDBErrors(fConnection.connection());
    }
    // Tests are defined by an administrator: an empty list says where.
    fUi->EmptyTestListLabel->setVisible(fUi->TestCB->count() == 0);
    if (TStatementResult kinds =
            fConnection.run(QStringLiteral("SELECT TestKindID, TestDescription FROM TestKinds;"));
        kinds.ok()) {
        while (kinds.query.next())
            fKindDescriptions.insert(kinds.query.value(0).toInt(), kinds.query.value(1).toString());
    }

    const bool adding = NewRecord;
    for (QWidget *control : {static_cast<QWidget *>(fUi->TestDateLabel),
                             static_cast<QWidget *>(fUi->TestDatePicker),
                             static_cast<QWidget *>(fUi->ReceivedDateLabel),
                             static_cast<QWidget *>(fUi->ReceivedDatePicker),
                             static_cast<QWidget *>(fUi->ReceivedCheck),
                             static_cast<QWidget *>(fUi->ValueLabel),
                             static_cast<QWidget *>(fUi->ValueEdit),
                             static_cast<QWidget *>(fUi->PositiveCheck),
                             static_cast<QWidget *>(fUi->DescriptionLabel),
                             static_cast<QWidget *>(fUi->DescriptionEdit)})
        control->setVisible(!adding);
    // The note tells how a yes/no result is entered: shown once such a test is chosen.
    fUi->NoteLabel->setVisible(false);
    if (adding) {
        // Only the test is offered until one is chosen.
        const QDate today = clockNow().date();
        fUi->TestDatePicker->setDate(today);
        fUi->ReceivedDatePicker->setDate(today);
        fUi->ReceivedCheck->setChecked(false);
        fUi->ValueEdit->clear();
        fUi->DescriptionEdit->clear();
        fUi->PositiveCheck->setChecked(false);
        // A combo box selects its first item by itself when filled from empty, so the index is
        // cleared to make the user choose a test.
        fUi->TestCB->setCurrentIndex(-1);
        return;
    }
    // A testID that is not in the list gives index -1: the form then shows the number layout, and
    // OK refuses until a test is chosen.
    fUi->TestCB->setCurrentIndex(fUi->TestCB->findData(testID));
    applyKindLayout();
    // The picker cannot be blank, so a result without a test date shows today. The snapshot below
    // keeps OK from storing that day unless the user changes it.
    fUi->TestDatePicker->setDate(TestDate.isValid() ? TestDate.date() : clockNow().date());
    fUi->ReceivedDatePicker->setDate(DateReceived.isValid() ? DateReceived.date()
                                                            : fUi->TestDatePicker->date());
    fUi->ReceivedCheck->setChecked(showsReceived(DateReceived));
    fUi->DescriptionEdit->setText(Desc);
    // Read back from the controls, not from the fields, since OK compares control with control: a
    // missing TestDate, for example, was shown as today.
    fShown = {fUi->TestDatePicker->date(),
              fUi->ReceivedCheck->isChecked(),
              fUi->ReceivedDatePicker->date(),
              fUi->DescriptionEdit->text()};
}

// Gives 0 when no test is chosen, which isYesNoKind treats as a numeric kind.
int TTestResultForm::currentKind() const
{
    const int index = fUi->TestCB->currentIndex();
    return index < 0 ? 0 : fUi->TestCB->itemData(index, Qt::UserRole + 1).toInt();
}

// Swaps the tick and the number box according to the chosen test's kind, and fills the visible one
// from Value. fShownPositive records the tick as shown, for OKBtnClick to compare with.
void TTestResultForm::applyKindLayout()
{
    isBoolResult = isYesNoKind(currentKind());
    fUi->PositiveCheck->setVisible(isBoolResult);
    fUi->NoteLabel->setVisible(isBoolResult);
    fUi->ValueLabel->setVisible(!isBoolResult);
    fUi->ValueEdit->setVisible(!isBoolResult);
    if (isBoolResult) {
        fShownPositive = showsPositive(Value);
        fUi->PositiveCheck->setChecked(fShownPositive);
    } else
        fUi->ValueEdit->setText(Value);
    // The two date labels are not in testChosen's list, so adding a result relies on these calls
    // to reveal them.
    fUi->TestDateLabel->setVisible(true);
    fUi->ReceivedDateLabel->setVisible(true);
}

void TTestResultForm::testChosen()
{
    for (QWidget *control : {static_cast<QWidget *>(fUi->TestDatePicker),
                             static_cast<QWidget *>(fUi->ReceivedDatePicker),
                             static_cast<QWidget *>(fUi->ReceivedCheck),
                             static_cast<QWidget *>(fUi->DescriptionLabel),
                             static_cast<QWidget *>(fUi->DescriptionEdit)})
        control->setVisible(true);
    applyKindLayout();
}

QString TTestResultForm::kindDescription(int kind) const
{
    return fKindDescriptions.value(kind, QStringLiteral("?"));
}

void TTestResultForm::OKBtnClick()
{
    // 1.
    const bool yesNo = isYesNoKind(currentKind());
    const QString value = fUi->ValueEdit->text().trimmed();
    // A yes/no test needs no more than the choice of a test, as its tick is an answer either way.
    // A numeric one may lack its number if a description is given.
    if (fUi->TestCB->currentIndex() < 0
        || (value.isEmpty() && !yesNo && fUi->DescriptionEdit->text().isEmpty())) {
        refuse(QStringLiteral("No result or no test chosen!"));
        return;
    }
    // 4. A value that is no number keeps the form open with what was typed.
    if (!yesNo && !value.isEmpty() && !boundResultValue(value, QLocale())) {
        refuse(QStringLiteral("Invalid test result -\"") + value
               + QStringLiteral("\"\nmust be numeric!"));
        return;
    }
    // 2. An edited result keeps what the user left as it was shown: a test without a date
    // is not given today's, and a received date is not moved.
    testID = fUi->TestCB->currentData().toInt();
    const bool testDateKept = !NewRecord && fUi->TestDatePicker->date() == fShown.testDay;
    // The received date counts as kept only if the test date is kept too, because a later test
    // date can push it forward: received on 5 May, with the test moved from 1 to 10 May, it
    // becomes 10 May.
    const bool receivedKept = testDateKept && fUi->ReceivedCheck->isChecked() == fShown.received
                              && fUi->ReceivedDatePicker->date() == fShown.receivedDay;
    const bool descriptionKept = !NewRecord && fUi->DescriptionEdit->text() == fShown.description;
    if (!testDateKept)
        TestDate = QDateTime(fUi->TestDatePicker->date(), QTime(0, 0));
    if (!receivedKept)
        DateReceived = fUi->ReceivedCheck->isChecked()
                           ? QDateTime(receivedDate(fUi->ReceivedDatePicker->date(),
                                                    fUi->TestDatePicker->date()),
                                       QTime(0, 0))
                           : QDateTime();
    isBoolResult = yesNo;
    // 3. The tick says only whether the value is 1: left as shown, the value stays what it was
    // (a stored 12.5 reads "-ve" and is neither made 0 nor 1).
    if (yesNo) {
        const bool positive = fUi->PositiveCheck->isChecked();
        // A Value that does not read as a number is replaced even when the tick was left alone.
        if (NewRecord || positive != fShownPositive || !boundResultValue(Value, QLocale()))
            Value = positive ? QStringLiteral("1") : QStringLiteral("0");
        // An empty description takes the kind's own text when adding, or when the user has just
        // erased it. One that was already empty when shown stays empty.
        if (fUi->DescriptionEdit->text().isEmpty() && !descriptionKept)
            fUi->DescriptionEdit->setText(kindDescription(currentKind()));
    } else {
        Value = value;
    }
    // 5.
    Desc = fUi->DescriptionEdit->text();
    accept();
}
