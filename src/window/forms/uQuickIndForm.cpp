#include "window/forms/uQuickIndForm.h"

#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uQuickIndForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int kHelpContext = 2100;
/** The page of the details editor "Manifestation" opens. */
constexpr int kManifestationsPage = 1;

bool isCtrlD(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_D && key->modifiers().testFlag(Qt::ControlModifier);
}

/**
 * Reads a box holding a date; on an unreadable one tells the user and gives the box the focus.
 * With `unknownMark`, a box holding "?" alone is a date not known: empty.
 */
bool readDateBox(QLineEdit *box,
                 const QString &name,
                 const TRezuzDate &former,
                 bool unknownMark,
                 TRezuzDate &date)
{
    date.setAllowFutureDates(former.AllowFutureDates());
    const QString text = box->text();
    date.setAsString(unknownMark && text.trimmed() == QLatin1String("?") ? QString() : text);
    if (!date.error())
        return true;
    date.showErrorMessage(name);
    box->setFocus();
    return false;
}

} // namespace

TQuickIndForm::TQuickIndForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TQuickIndForm>())
{
    fUi->setupUi(this);
    showDateOrderBeside(fUi->DOBEB);
    showDateOrderBeside(fUi->DODEB);
    fUi->AgeEB->installEventFilter(this);
    fUi->DOBEB->installEventFilter(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] {
        fEnded = true;
        done(mrCancel);
    });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    connect(
        fUi->ManifestationsBtn, &QPushButton::clicked, this, [this] { ManifestationsBtnClick(); });
}

TQuickIndForm::~TQuickIndForm() = default;

void TQuickIndForm::FormShow()
{
    if (!sym)
        return;
    // 1.
    const QStringList &surnames = settings().CurrentSurnames();
    for (QComboBox *box : {fUi->LastNameCB, fUi->MNCB}) {
        box->clear();
        box->addItems(surnames);
    }
    // 2.
    fUi->FNEB->setText(sym->FirstName());
    // 3. The name the parents give is only offered: the individual keeps its own until OK.
    QString lastName = sym->LastName();
    QString maidenName = sym->maidenName();
    if (lastName.isEmpty() && basePedigree) {
        // The family names a stand-in with the same parents, leaving the individual as it is.
        TSymbol stand;
        stand.setDadID(sym->DadID());
        stand.setMumID(sym->MumID());
        basePedigree->assignLastName(&stand);
        lastName = stand.LastName();
        if (sym->sex() == female && maidenName.isEmpty())
            maidenName = lastName;
    }
    // 4.
    fUi->LastNameCB->setEditText(lastName);
    fUi->DOBEB->setText(sym->DOB().AsString());
    QString death = sym->DOD().AsString();
    if (death.isEmpty() && sym->IndState() == Deceased)
        death = QStringLiteral("?");
    fUi->DODEB->setText(death);
    // 5.
    fUi->AgeEB->setText(sym->ageStr());
    fUi->IDEB->setText(sym->individualID());
    // 6. Whether the maiden name counts is decided here, while the form may still be hidden.
    fMaidenNameShown = sym->sex() != male;
    fUi->MNCB->setVisible(fMaidenNameShown);
    fUi->MNCBLbl->setVisible(fMaidenNameShown);
    fUi->MNCB->setEditText(fMaidenNameShown ? maidenName : QString());
    // 7.
    fUi->AddInfo->setPlainText(sym->AdditionalInfo().join(QLatin1Char('\n')));
    // A family that is read only (a reader, or open elsewhere) is shown, not changed: its
    // fields take no typing, so nothing typed is dropped at OK.
    const bool readOnly = readOnlyFamily();
    for (QLineEdit *edit : {fUi->FNEB, fUi->DOBEB, fUi->DODEB, fUi->AgeEB, fUi->IDEB})
        edit->setReadOnly(readOnly);
    for (QComboBox *box : {fUi->LastNameCB, fUi->MNCB})
        box->setEnabled(!readOnly);
    fUi->AddInfo->setReadOnly(readOnly);
    fUi->FNEB->setFocus();
}

int TQuickIndForm::showQuickIndividual(TSymbol &symbol, TPedigree &pedigree)
{
    sym = &symbol;
    basePedigree = &pedigree;
    fEnded = false;
    setResult(0);
    FormShow();
    int result = presenter().execModal(*this);
    // A presenter that answers without a button ending the form answers for OK or Cancel.
    if (!fEnded && result == mrOk && (readOnlyFamily() || !saveIndividual()))
        result = mrCancel;
    return result;
}

bool TQuickIndForm::readOnlyFamily() const
{
    return basePedigree && basePedigree->IsReadOnlyPedigree();
}

bool TQuickIndForm::saveIndividual()
{
    if (!sym)
        return false;
    // Everything that can fail is read first, so that a failure leaves the individual whole.
    TRezuzDate birth;
    TRezuzDate death;
    if (!readDateBox(fUi->DOBEB, QStringLiteral("Date of birth"), sym->DOB(), false, birth)
        || !readDateBox(fUi->DODEB, QStringLiteral("Date of death"), sym->DOD(), true, death))
        return false;
    // OK by the Enter key leaves the age box without its check.
    if (!checkAgeText(fUi->AgeEB->text())) {
        fUi->AgeEB->clear();
        fUi->AgeEB->setFocus();
        return false;
    }
    // 1.
    sym->setFirstName(fUi->FNEB->text());
    sym->setLastName(fUi->LastNameCB->currentText());
    // 2.
    sym->DOB().Assign(birth);
    // 3.
    if (sym->IndState() == Alive && !fUi->DODEB->text().isEmpty())
        sym->setIndState(Deceased);
    // 4.
    sym->DOD().Assign(death);
    sym->setIndividualID(fUi->IDEB->text());
    sym->setAgeStr(fUi->AgeEB->text());
    // 5.
    if (fMaidenNameShown)
        sym->setMaidenName(fUi->MNCB->currentText());
    // 6.
    const QString info = fUi->AddInfo->toPlainText();
    sym->setAdditionalInfo(info.isEmpty() ? QStringList() : info.split(QLatin1Char('\n')));
    return true;
}

void TQuickIndForm::OKBtnClick()
{
    // A read-only family is not changed: OK closes as Cancel does.
    if (readOnlyFamily()) {
        fEnded = true;
        done(mrCancel);
        return;
    }
    if (!saveIndividual())
        return;
    fEnded = true;
    done(mrOk);
}

void TQuickIndForm::ManifestationsBtnClick()
{
    const bool readOnly = readOnlyFamily();
    if (!readOnly && !saveIndividual())
        return;
    if (basePedigree)
        basePedigree->EditSymbolDetails(kManifestationsPage);
    fEnded = true;
    done(readOnly ? mrCancel : mrOk);
}

void TQuickIndForm::AgeEBExit(QWidget *next)
{
    if (fCheckingAge || next == fUi->CancelBtn)
        return;
    fCheckingAge = true;
    if (!checkAgeText(fUi->AgeEB->text())) {
        fUi->AgeEB->clear();
        QTimer::singleShot(0, fUi->AgeEB, [this] { fUi->AgeEB->setFocus(); });
    }
    fCheckingAge = false;
}

void TQuickIndForm::AgeEBConvert()
{
    const QString age = fUi->AgeEB->text();
    if (!checkAgeText(age))
        return;
    const int code = textToAgeCode(age);
    if (code < 0 || fUi->DOBEB->text().trimmed().isEmpty())
        return;
    TRezuzDate birth;
    birth.setAsString(fUi->DOBEB->text());
    if (birth.error() || birth.isNull())
        return;
    fUi->DODEB->setText(QString::number(birth.toQDate().year() + ageCodeYears(code)));
}

void TQuickIndForm::DOBEBConvert()
{
    const int code = textToAgeCode(fUi->DOBEB->text());
    if (code < 0)
        return;
    const int years = ageCodeYears(code);
    if (years > 0 && years < 120)
        fUi->DOBEB->setText(QString::number(clockCurrentYear() - years));
}

bool TQuickIndForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isCtrlD(event)) {
        if (watched == fUi->AgeEB) {
            AgeEBConvert();
            return true;
        }
        if (watched == fUi->DOBEB) {
            DOBEBConvert();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == fUi->AgeEB) {
        // Another window taking the activation is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            AgeEBExit(QApplication::focusWidget());
    }
    return QDialog::eventFilter(watched, event);
}

TQuickIndividualFormMaker quickIndFormMaker()
{
    return TQuickIndividualFormMaker{
        [] { return std::unique_ptr<IQuickIndividualForm>(std::make_unique<TQuickIndForm>()); }};
}
