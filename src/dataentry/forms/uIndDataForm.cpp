/*
 * Fills the individual data dialog from a symbol, lets the user edit it and carries the changes
 * back to the symbol and the database. One call runs FormShow, the modal loop and FormClose in
 * that order, and the state set for one showing is reset by the next. While `loading` is set the
 * controls' change signals mark nothing; afterwards each edit adds its field to fIndInfo. Ending
 * with OK first runs okSteps, which stores dates, age, memos and the pages' own data. FormClose
 * then applies the bound controls and has the pedigree writer save the marked fields, unless the
 * form was cancelled or is read-only.
 */
#include "dataentry/forms/uIndDataForm.h"

#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uDiagnosisDetailsForm.h"
#include "dataentry/forms/uManifestationsPage.h"
#include "dataentry/forms/uSymbolsPage.h"
#include "dataentry/forms/uUserDBPage.h"
#include "foundation/forms/URTTI.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "ui_uIndDataForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

const QString kCaptionPrefix = QStringLiteral("Individual data for: ");
/** Controls tagged 1 .. 36 show the data item of the tag less one. */
constexpr int kLastItemTag = 36;

// An empty memo gives an empty list, where splitting alone would give a list of one empty string.
// Blank lines inside a text are kept: "a", a blank and "b" come back as three entries.
QStringList memoLines(const QPlainTextEdit &memo)
{
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// FormClose uses this to tell a typed health number from a box that holds just the separators of
// its input mask.
bool hasLetterOrDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

/** Whether a typed date names its day, month and year. */
bool isFullDate(const TRezuzDate &date)
{
    // One of these flags in the certainty is enough to refuse the date, so a date known by month
    // and year alone is not full.
    const TDateCertainties missing{dcNoDate, dcNoDay, dcNoMonth};
    return !date.error() && !date.isNull() && (date.certainty() & missing).isEmpty()
           && date.toQDate().isValid();
}

// Returns false when the control is not a W and leaves it untouched. Callers chain on that: try a
// line edit, then a memo, then fall back to something else.
template <typename W> bool setReadOnlyState(QWidget *control, bool readOnly)
{
    auto *widget = qobject_cast<W *>(control);
    if (!widget)
        return false;
    widget->setReadOnly(readOnly);
    return true;
}

} // namespace

// The forms object in place at construction is kept in fFormerForms: its flags are copied here,
// and showManifestationColourForm is passed on to it later. It must therefore outlive this form.
TIndDataForm::TIndDataForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TIndDataForm>())
    , fFormerForms(&modelForms())
{
    // Creation, 1: nothing shown yet. The user-database scan and the markers' query belong to
    // their pages.
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TIndDataForm"));
    showDateOrderBeside(fUi->DOBEB);
    showDateOrderBeside(fUi->DODEB);
    setIsFromDatabase(fFormerForms->isFromDatabase());
    setItemsToDisable(fFormerForms->itemsToDisable());
    fUserDBPage = new TUserDBPage(fUi->UserDBPage);
    fUi->UserDBPage->layout()->addWidget(fUserDBPage);
    fManifestationsPage = new TManifestationsPage(*this, fUi->ManifestationsPage);
    fUi->ManifestationsPage->layout()->addWidget(fManifestationsPage);
    fSymbolsPage = new TSymbolsPage(fUi->SymbolsPage);
    fUi->SymbolsPage->layout()->addWidget(fSymbolsPage);
    // The symbol set has no box in connectChangeMarks, so the page reports its change through this
    // callback. Going through markChanged keeps it subject to `loading` like the others.
    fSymbolsPage->setSymbolSetChanged([this] { markChanged(siSymSet); });
    makeTestResultsPage();
    makeRiskInfoPage();
    makeMarkersPage();
    makeHaplotypeBarsPage();

    // 3. The focus rectangle.
    rect = new QFrame(fUi->IdentifyingPage);
    rect->setObjectName(QStringLiteral("FocusRectangle"));
    rect->setFrameShape(QFrame::NoFrame);
    rect->setStyleSheet(QStringLiteral("QFrame#FocusRectangle { border: 2px solid #008000; "
                                       "background: transparent; }"));
    // The frame is drawn around the focused control and reaches over its surroundings, so clicks
    // have to pass through it to what lies beneath.
    rect->setAttribute(Qt::WA_TransparentForMouseEvents);
    rect->hide();

    // Records how the page's direct children stand before the first showing. restoreDesignState
    // returns to this record and makeReadOnly walks it, so a control added to the page later is
    // covered by neither. Labels and the focus frame are left out.
    for (QObject *child : fUi->IdentifyingPage->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control == rect || qobject_cast<QLabel *>(control))
            continue;
        bool readOnly = false;
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            readOnly = edit->isReadOnly();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            readOnly = memo->isReadOnly();
        // For controls that are neither line edits nor memos the read-only value stays false and
        // is never applied, since setReadOnlyState skips them.
        fDesignStates.push_back({control, control->isEnabled(), readOnly});
    }

    connect(fUi->OKBtn, &QPushButton::clicked, this, &TIndDataForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TIndDataForm::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] {
        if (QWidget *page = fUi->PageControl->currentWidget())
            showHelpTopic(page->property("tag").toInt());
    });
    // `activated` is emitted for a choice by the user, not for setCurrentIndex. Loading the box,
    // or putting the old type back after a refusal, therefore does not ask the question again.
    connect(
        fUi->propPregnancyType, &QComboBox::activated, this, &TIndDataForm::pregnancyTypeChosen);
    connectChangeMarks();
    // eventFilter needs to see these three boxes: their key presses for the shortcuts and their
    // loss of focus for the checks.
    for (QWidget *box : {static_cast<QWidget *>(fUi->DOBEB),
                         static_cast<QWidget *>(fUi->DODEB),
                         static_cast<QWidget *>(fUi->AgeEB)})
        box->installEventFilter(this);
}

// The application object outlives the form. Without this, a focus change while the child widgets
// are being destroyed could still reach activeControlChanged after fUi is gone.
TIndDataForm::~TIndDataForm()
{
    QObject::disconnect(fFocusConnection);
}

// ---- The forms object ----

int TIndDataForm::showIndividualDataForm(TSymbol &symbol, int tab, bool readOnly)
{
    // Without a focus field the first name gets the focus, provided it is enabled.
    return showIndividualDataFormAt(symbol, tab, readOnly, std::nullopt);
}

int TIndDataForm::showIndividualDataFormAt(TSymbol &symbol,
                                           int tab,
                                           bool readOnly,
                                           std::optional<eSymInfo> focusField)
{
    // Everything up to fOKStepsDone has to be set before FormShow, which reads the symbol, the
    // tab, the focus control and the read-only state.
    setSymbol(&symbol);
    tabToShow = tab;
    focusToSet = focusField ? controlOfField(*focusField) : nullptr;
    fReadOnly = readOnly;
    fEnded = false;
    fOKStepsDone = false;
    FormShow();
    int result = mrCancel;
    try {
        result = presenter().execModal(*this);
        // A presenter that answers without the form ending itself answers for the buttons:
        // OK as OK, anything else as Cancel.
        if (!fEnded) {
            // A read-only OK takes neither branch; FormClose then skips the saving because
            // fReadOnly is set.
            if (result == mrOk && !fReadOnly)
                okSteps();
            else if (result != mrOk)
                fCancelling = true;
        }
    } catch (...) {
        // The exception travels on only after FormClose has dropped the focus connection and
        // closed the pages' data.
        FormClose();
        throw;
    }
    FormClose();
    return result;
}

int TIndDataForm::showDiagnosisDetailsForm(const QString &manifestationName,
                                           TManifestationStatuses &statuses)
{
    // Owned by this form while it is shown, else by its owner (the pedigree window's panel).
    return showDiagnosisDetails(manifestationName, statuses, isVisible() ? this : parentWidget());
}

int TIndDataForm::showManifestationColourForm(TPedigree &pedigree, bool isUser)
{
    return fFormerForms->showManifestationColourForm(pedigree, isUser);
}

// Maps a field to the box that edits it. Null for fields without an entry here, which FormShow
// treats as no request at all.
QWidget *TIndDataForm::controlOfField(eSymInfo field) const
{
    switch (field) {
    case siFirstName:
        return fUi->propFirstName;
    case siSurname:
        return fUi->propLastName;
    case siComment:
        return fUi->CommentEB;
    case siAddInfo:
        return fUi->infoEB;
    case siDOB:
        return fUi->DOBEB;
    case siAge:
        return fUi->AgeEB;
    case siID:
        return fUi->propIndividualID;
    case siAddress1:
        return fUi->propAddressLineOne;
    case siAddress2:
        return fUi->propAddressLineTwo;
    case siCity:
        return fUi->propCity;
    case siCounty:
        return fUi->propCounty;
    case siCountry:
        return fUi->propCountry;
    case siZip:
        return fUi->propZip;
    default:
        return nullptr;
    }
}

QString TIndDataForm::healthNumLabel(eHealthNumFormats format)
{
    // hnfNone leaves the switch for the last return, which also serves a value that has no case.
    switch (format) {
    case hnfNHS:
        return QStringLiteral("NHS number");
    case hnfSocialSecurity:
        return QStringLiteral("Social Security number");
    case hnfKennitala:
        return QStringLiteral("Kennitala");
    case hnfNone:
        break;
    }
    return QStringLiteral("Health number (unformatted)");
}

// ---- Showing ----

void TIndDataForm::FormShow()
{
    TViewAttributes &options = settings();
    TSymbol &sym = *fSymbol;
    QTabWidget &pages = *fUi->PageControl;
    // Undoes what makeReadOnly or applyExternalDBRule did to the controls in the last showing. It
    // has to come before the focus step, which asks whether the controls are enabled.
    restoreDesignState();

    // 1.
    pages.setTabVisible(pgHaplotypeBars,
                        options.ShowGeneticMarkers()
                            && options.ChromosomeOrSet() == QLatin1String("0"));
    // 2.
    fIndInfo.clear();
    // Filling the boxes below emits the same signals as typing does. Without this flag each
    // showing would start with nearly every field marked as changed.
    loading = true;
    // 3.
    fFocusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            activeControlChanged(now);
        });
    // 4.
    if (pages.currentIndex() == pgIdentifying) {
        // A disabled control cannot take the focus, so a request for one falls back to the first
        // name.
        if (focusToSet && focusToSet->isEnabled())
            focusToSet->setFocus();
        else if (fUi->propFirstName->isEnabled())
            fUi->propFirstName->setFocus();
    }
    // The request holds for one showing; the next call sets its own.
    focusToSet = nullptr;
    // 5.
    prepareManifestationsPage();
    // 6. The mask follows the individual's format unless that has none; the label always does.
    const eHealthNumFormats format = sym.HealthNumFormat();
    // The mask is set before step 8 loads the page's controls, so that the number is fitted to the
    // mask of this individual and not to that of the one shown before.
    fUi->propHealthNum->setInputMask(
        toInputMask(healthNumMask(format == hnfNone ? options.HealthNumFormat() : format)));
    fUi->HealthNumLabel->setText(healthNumLabel(format) + QLatin1Char(':'));
    // 7.
    for (QComboBox *names : {fUi->propLastName, fUi->propMaidenName, fUi->propPreviousName}) {
        // Adding items to an empty combo box selects the first of them. The lists must therefore
        // be filled before step 8 loads the properties, or the boxes would show the alphabetically
        // first surname.
        names->clear();
        QStringList surnames = options.CurrentSurnames();
        surnames.sort(Qt::CaseInsensitive);
        names->addItems(surnames);
    }
    // 8.
    fRTTI = std::make_unique<TRTTI>(TPropertyObject(sym, TSymbol::propertyTable()));
    // Copies the symbol's properties into the page's controls. The binding stays alive until
    // FormClose uses it in the other direction; a null fRTTI there means that the form was never
    // filled and nothing may be written back.
    fRTTI->PropertiesToAllControls(fUi->IdentifyingPage);
    // 9.
    refreshCaption();
    // 10.
    fUi->DOBEB->setText(sym.DOB().AsString());
    fUi->DODEB->setText(sym.DOD().AsString());
    fUi->AgeEB->setText(sym.ageStr());
    // 11.
    const int represented = sym.numIndsRepresented();
    // Two negative counts stand for unknown numbers: -1 shows as "n", -2 as "?", and 3 as "3".
    // FormClose turns the text back by the same rule.
    fUi->numIndsEB->setText(represented == -1   ? QStringLiteral("n")
                            : represented == -2 ? QStringLiteral("?")
                                                : QString::number(represented));
    // 12.
    fCancelling = false;
    // Taken after the properties are loaded, so it is the individual's stored type;
    // pregnancyTypeChosen goes back to it when the user declines.
    holdType = fUi->propPregnancyType->currentIndex();
    // 13.
    fUi->CommentEB->setPlainText(sym.comment().join(QLatin1Char('\n')));
    fUi->infoEB->setPlainText(sym.AdditionalInfo().join(QLatin1Char('\n')));
    fUi->PopupMemo->setPlainText(sym.PopupInfo().join(QLatin1Char('\n')));
    // 14.
    QString otherID;
    // The order of the slots is their precedence: the first one with an identifier is shown. With
    // none filled the box is empty.
    for (TDBs slot : {Orvane3DB, VAZERADB, RezuzDB, ExternalDB}) {
        if (!sym.getDBID(slot).isEmpty()) {
            otherID = sym.getDBID(slot);
            break;
        }
    }
    fUi->OtherDBIDEB->setText(otherID);
    fUi->DBIDEB->setText(sym.getDBID(PedigreeDB));
    // 15.
    prepareUserDBPage();
    // 16.
    fUi->EthnicityCB->clear();
    // Each entry carries its id as item data, which FormClose reads back. Without a data module
    // the list stays empty.
    if (const TPedigreeDataModule *module = PedigreeDataModule()) {
        QList<QPair<QString, int>> ethnicities;
        module->LoadEthnicities(ethnicities);
        for (const auto &[description, id] : ethnicities)
            fUi->EthnicityCB->addItem(description, id);
    }
    // An id that is not in the list gives index -1 and an empty box. FormClose takes an empty box
    // as "leave it alone", so an unlisted ethnicity is not overwritten.
    fUi->EthnicityCB->setCurrentIndex(fUi->EthnicityCB->findData(sym.Ethnicity()));
    // 17.
    applyExternalDBRule();
    // 18. The test-results page; the other pages of their own units reset what they keep
    // from the last showing.
    prepareTestResultsPage();
    prepareRiskInfoPage();
    prepareMarkersPage();
    prepareHaplotypeBarsPage();
    // 21 (the tab). Shown before the page is chosen, so that a hidden page is never opened.
    pages.setTabVisible(pgSymbols, options.UseSymbolAssociations());
    // 19. Pages that need a stored individual, or that are not offered, open the first page.
    const bool stored = !sym.getDBID(PedigreeDB).isEmpty();
    // For an individual without a pedigree database id a request for tab 3 opens page 0, while
    // tabs 0 and 1 open as asked. A number outside the tab range leaves the current page as it is.
    int page = tabToShow;
    if (page > 1 && !stored)
        page = 0;
    if (page >= 0 && page < pages.count()) {
        if (!pages.isTabVisible(page))
            page = 0;
        pages.setCurrentIndex(page);
    }
    // 20.
    fUi->UserDBNotSavedLabel->setVisible(!stored);
    // 21.
    if (options.UseSymbolAssociations())
        prepareSymbolsPage();
    // The first page's own showing: the current age.
    fUi->CurrentAgeEB->setText(QString::number(sym.currentAge()));
    // Comes after applyExternalDBRule, which sets the enabled state of the page's controls anew
    // and would switch lists and boxes back on.
    if (fReadOnly)
        makeReadOnly();
    // 22.
    loading = false;
}

void TIndDataForm::restoreDesignState()
{
    for (const TDesignState &state : fDesignStates) {
        if (!state.control)
            continue;
        state.control->setEnabled(state.enabled);
        if (!setReadOnlyState<QLineEdit>(state.control, state.readOnly))
            setReadOnlyState<QPlainTextEdit>(state.control, state.readOnly);
    }
    // Set by hand here and in makeReadOnly, independently of the recorded controls.
    fUi->PopupMemo->setReadOnly(false);
}

void TIndDataForm::makeReadOnly()
{
    // A reader sees everything and can change nothing: texts stay selectable, lists and boxes
    // are switched off.
    for (const TDesignState &state : fDesignStates) {
        if (!state.control)
            continue;
        // The order matters: a line edit or memo is made read-only and keeps its enabled state,
        // and only a control that is neither gets disabled.
        if (!setReadOnlyState<QLineEdit>(state.control, true)
            && !setReadOnlyState<QPlainTextEdit>(state.control, true))
            state.control->setEnabled(false);
    }
    fUi->PopupMemo->setReadOnly(true);
}

void TIndDataForm::applyExternalDBRule()
{
    // The rule holds only while a host program edits individuals in its own database.
    const TPedigree::TIndEditHost *host = TScopedInstance<TPedigree::TIndEditHost>::installed();
    // Without a host the controls keep the state restoreDesignState gave them.
    if (!host || !host->callback)
        return;
    // The individual counts as the host's when it has an identifier in the RezuzDB slot and the
    // settings do not allow such individuals to be edited. For others the loop below enables the
    // controls.
    const bool fromHost = !fSymbol->getDBID(RezuzDB).isEmpty() && !settings().AllowExtDBEdit();
    const TDataItemIDs disabled = itemsToDisable();
    for (QObject *child : fUi->IdentifyingPage->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control == rect)
            continue;
        bool enabled = true;
        // A control without a tag reads as 0 and stays enabled. Tag 1 is looked up as item 0 and
        // tag 36 as item 35; tag 37 is beyond the items and is not looked up.
        const int tag = control->property("tag").toInt();
        if (fromHost && tag >= 1 && tag <= kLastItemTag)
            enabled = !disabled.contains(eItemIDs(tag - 1));
        control->setEnabled(enabled);
    }
    // The surname is locked for the host's individuals whatever the set of disabled items says.
    if (fromHost)
        fUi->propLastName->setEnabled(false);
}

void TIndDataForm::refreshCaption()
{
    // Read from the boxes and not from the symbol, so that the title follows the typing before
    // anything is stored.
    QString text = fUi->propFirstName->text() + QLatin1Char(' ') + fUi->propLastName->currentText();
    // Two empty names leave just the joining space. An individual with the identifier "A7" and the
    // number "45" is then titled "A7, Id number 45".
    if (text == QLatin1String(" ") && fSymbol) {
        // Without a name the individual is named by the user identifier and the id number.
        QStringList named;
        if (!fSymbol->individualID().isEmpty())
            named << fSymbol->individualID();
        if (!fSymbol->PtNo().isEmpty())
            named << QStringLiteral("Id number ") + fSymbol->PtNo();
        text = named.join(QStringLiteral(", "));
    }
    if (text.size() > 1)
        setWindowTitle(kCaptionPrefix + text);
}

// ---- Change marking ----

void TIndDataForm::markChanged(eSymInfo field)
{
    // The set collected here decides what FormClose saves: a field missing from it is not written
    // to the database, even if its box differs from the symbol.
    if (!loading)
        fIndInfo.include(field);
}

void TIndDataForm::connectChangeMarks()
{
    // textChanged also fires for text set by code. The identifier written by dobKey and the years
    // written by ageToYear are thus marked without further work.
    const auto edit = [this](QLineEdit *box, eSymInfo field) {
        connect(box, &QLineEdit::textChanged, this, [this, field] { markChanged(field); });
    };
    // In an editable box, typing a name that is not in the list changes the text but not the
    // index, so both signals are needed. A field marked twice is still in the set once.
    const auto list = [this](QComboBox *box, eSymInfo field) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, field] { markChanged(field); });
        if (box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, [this, field] { markChanged(field); });
    };
    const auto memo = [this](QPlainTextEdit *box, eSymInfo field) {
        connect(box, &QPlainTextEdit::textChanged, this, [this, field] { markChanged(field); });
    };
    const auto check = [this](QCheckBox *box, eSymInfo field) {
        connect(box, &QCheckBox::toggled, this, [this, field] { markChanged(field); });
    };
    Ui::TIndDataForm &ui = *fUi;
    edit(ui.propFirstName, siFirstName);
    list(ui.propLastName, siSurname);
    // The names get a second connection for the caption. The signal is chosen by the control's
    // actual type, so either name may be a line edit or a combo box. During loading FormShow
    // refreshes the caption itself.
    for (QObject *names :
         {static_cast<QObject *>(ui.propFirstName), static_cast<QObject *>(ui.propLastName)}) {
        if (auto *box = qobject_cast<QLineEdit *>(names))
            connect(box, &QLineEdit::textChanged, this, [this] {
                if (!loading)
                    refreshCaption();
            });
        else if (auto *combo = qobject_cast<QComboBox *>(names))
            connect(combo, &QComboBox::currentTextChanged, this, [this] {
                if (!loading)
                    refreshCaption();
            });
    }
    list(ui.propMaidenName, siMaidenName);
    list(ui.propPreviousName, siPreviousName);
    edit(ui.propKnownAs, siKnownAs);
    edit(ui.propIndividualID, siID);
    list(ui.propProbandStatus, siProbandStatus);
    list(ui.propProbandPos, siProbandPos);
    list(ui.propSex, siSex);
    list(ui.propIndState, siIndState);
    edit(ui.numIndsEB, siNumInd);
    list(ui.propAdoptionStatus, siAdoptionStatus);
    list(ui.EthnicityCB, siEthnicity);
    edit(ui.DOBEB, siDOB);
    edit(ui.DODEB, siDOD);
    edit(ui.AgeEB, siAge);
    memo(ui.CommentEB, siComment);
    memo(ui.infoEB, siAddInfo);
    memo(ui.PopupMemo, siPopupInfo);
    edit(ui.propAddressLineOne, siAddress1);
    edit(ui.propAddressLineTwo, siAddress2);
    edit(ui.propCity, siCity);
    edit(ui.propCounty, siCounty);
    edit(ui.propCountry, siCountry);
    edit(ui.propZip, siZip);
    edit(ui.propHealthNum, siNHSNum);
    // A verification ticked on its own is written too, not only with another change.
    check(ui.propHealthNumVerified, siHNVerified);
    list(ui.propTested, siTested);
    check(ui.propNoIssue, siNoIssue);
    edit(ui.propNoIssueReason, siNoIssueReason);
    check(ui.propHideInfo, siDetailsHidden);
}

void TIndDataForm::pregnancyTypeChosen()
{
    // The choice is already in the box when this runs, so declining means putting the old index
    // back.
    if (loading || fReadOnly)
        return;
    const int answer = showMessageDialog(QStringLiteral("Pasting marker data"),
                                         QStringLiteral("Really change the pregnancy type?\n\r"
                                                        "This is irrevocable!"),
                                         QString(),
                                         cbYes | cbCancel,
                                         0,
                                         tiWarning);
    if (answer == mrCancel) {
        fUi->propPregnancyType->setCurrentIndex(holdType);
        return;
    }
    // This is the one place that marks the pregnancy type; connectChangeMarks leaves its box out,
    // so the mark depends on the user's answer.
    markChanged(siPregnancyType);
}

// ---- Boxes with checks and keys of their own ----

bool TIndDataForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The result decides the fate of the key: true swallows it, false lets the box handle it
        // as ordinary typing.
        if (watched == fUi->DOBEB)
            return dobKey(key->key(), key->text());
        if (watched == fUi->AgeEB && key->key() == Qt::Key_D
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            // Ctrl+D is swallowed even when ageToYear finds nothing it can work out.
            ageToYear();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !loading && !fReadOnly && !fEnded
               && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving for Cancel checks nothing: the user is dropping the edit. A message box
        // taking the focus is no leaving either.
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                             && QApplication::focusWidget() != fUi->CancelBtn;
        if (leaving) {
            // The checks start here, but the event itself goes on to the base class and the box,
            // which still has to process its loss of focus.
            if (watched == fUi->DOBEB)
                dateBoxLeft(fUi->DOBEB, QStringLiteral("Date of birth"));
            else if (watched == fUi->DODEB)
                dateBoxLeft(fUi->DODEB, QStringLiteral("Date of death"));
            else if (watched == fUi->AgeEB)
                ageBoxLeft();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TIndDataForm::dobKey(int key, const QString &text)
{
    // Accepts the key code or the typed character, so one of the two matching is enough; compare
    // gives 0 for equal text.
    if (fReadOnly || (key != Qt::Key_U && text.compare(QLatin1String("u"), Qt::CaseInsensitive)))
        return false;
    // The shortcut never replaces an identifier that is already there. When it does not apply, the
    // letter goes to the box like any other.
    if (!settings().transferDOBOK() || !fUi->propIndividualID->text().isEmpty())
        return false;
    // Only a date with its day, month and year known makes an identifier; the letter is
    // dropped either way.
    TRezuzDate date;
    date.setAsString(fUi->DOBEB->text());
    // A birth date of 5 March 1970 gives "19700305-", leaving the user to type what follows the
    // hyphen.
    if (isFullDate(date))
        fUi->propIndividualID->setText(date.toQDate().toString(QStringLiteral("yyyyMMdd"))
                                       + QLatin1Char('-'));
    return true;
}

// Works out the missing year from the age. With an age of 40 years and a birth in 1950 the date of
// death becomes 1990; with no birth date and 2020 as the current year, the date of birth becomes
// 1980. Only a year is written, and it replaces what the box held.
void TIndDataForm::ageToYear()
{
    if (fReadOnly)
        return;
    const QString age = fUi->AgeEB->text();
    if (!checkAgeText(age))
        return;
    const int years = ageCodeYears(textToAgeCode(age));
    if (!fUi->DOBEB->text().trimmed().isEmpty()) {
        TRezuzDate birth;
        birth.setAsString(fUi->DOBEB->text());
        // A birth date that cannot be read gives no year to count from, so the date of death stays
        // as it is.
        if (birth.error() || birth.isNull())
            return;
        fUi->DODEB->setText(QString::number(birth.toQDate().year() + years));
    } else {
        fUi->DOBEB->setText(QString::number(clockCurrentYear() - years));
    }
}

void TIndDataForm::dateBoxLeft(QLineEdit *box, const QString &name)
{
    TRezuzDate date;
    date.setAsString(box->text());
    if (!date.error())
        return;
    date.showErrorMessage(name);
    // The focus is still on its way to another control while this runs, so it is fetched back once
    // the event loop is reached again. With the box as context the call is dropped if the box is
    // destroyed first.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

void TIndDataForm::ageBoxLeft()
{
    if (checkAgeText(fUi->AgeEB->text()))
        return;
    // Unlike a faulty date, which stays in its box to be corrected, a refused age is removed.
    // Clearing it marks the age as changed.
    fUi->AgeEB->clear();
    QTimer::singleShot(0, fUi->AgeEB, [this] { fUi->AgeEB->setFocus(); });
}

void TIndDataForm::activeControlChanged(QWidget *now)
{
    // `now` is null when the application loses the focus, and it can belong to another window such
    // as a message box. In those cases the frame stays where it was.
    const int page = fUi->PageControl->currentIndex();
    if (!now || !rect || (page != pgIdentifying && page != pgTestResults) || !isAncestorOf(now)
        || !now->parentWidget())
        return;
    if (now == fUi->OKBtn || now == fUi->CancelBtn || now == fUi->HelpBtn
        || now == fUi->PageControl)
        return;
    // The geometry below is in the coordinates of the control's parent, so the frame has to share
    // that parent. setParent also hides a widget, which is why show follows each time.
    rect->setParent(now->parentWidget());
    // Three pixels are added on each side: a control of 100 by 20 at (10, 10) gets a frame of 106
    // by 26 at (7, 7).
    rect->setGeometry(now->geometry().adjusted(-3, -3, 3, 3));
    rect->show();
    // Keeps the frame behind its siblings, so that it does not cover the control or its
    // neighbours.
    rect->lower();
}

// ---- OK, Cancel and closing ----

void TIndDataForm::okSteps()
{
    // Runs before FormClose, which relies on the dates stored here when it looks for errors. The
    // controls bound through fRTTI are not applied yet at this point.
    fOKStepsDone = true;
    TSymbol &sym = *fSymbol;
    // 1, 2.
    saveSymbolsPage();
    applyManifestationsPage();
    // 3.
    applyRiskInfoPage();
    // 4.
    sym.DOB().setAsString(fUi->DOBEB->text());
    // A date that could not be read is kept with its error for the moment; FormClose reports it
    // and empties it.
    sym.DOD().setAsString(fUi->DODEB->text());
    sym.setAgeStr(fUi->AgeEB->text());
    // 5.
    sym.setComment(memoLines(*fUi->CommentEB));
    sym.setAdditionalInfo(memoLines(*fUi->infoEB));
    sym.setPopupInfo(memoLines(*fUi->PopupMemo));
    // 6.
    applyHaplotypeBarsPage();
    // 7.
    postUserDBPage();
}

void TIndDataForm::OKBtnClick()
{
    // Set before anything else: closeEvent then does not run the OK steps a second time, and
    // eventFilter starts no date or age check while the dialog goes away.
    fEnded = true;
    // A reader's OK changes nothing, in memory or in the database.
    if (fReadOnly)
        fCancelling = true;
    else
        okSteps();
    done(mrOk);
}

// Reached by the Cancel button and, through QDialog, by the Escape key. The user database page is
// cleared without being posted, so its edits are dropped.
void TIndDataForm::reject()
{
    fEnded = true;
    fCancelling = true;
    clearUserDBPage();
    done(mrCancel);
}

void TIndDataForm::closeEvent(QCloseEvent *event)
{
    // Closing by the frame keeps what was typed: OK's steps, then the close.
    event->accept();
    // The form was already ended by OK or Cancel, whose result must stand.
    if (fEnded)
        return;
    // In a read-only form this path changes nothing either, since OKBtnClick then takes the
    // cancelling branch.
    OKBtnClick();
}

void TIndDataForm::FormClose()
{
    TSymbol &sym = *fSymbol;
    // Shared by the three ways out: nothing to save, saved, and failed while saving. Dropping
    // fRTTI ends the binding to this symbol, so that the next showing cannot write to it.
    const auto release = [this] {
        loading = false;
        fRTTI.reset();
        fUi->CurrentAgeEB->clear();
        QObject::disconnect(fFocusConnection);
        if (rect)
            rect->hide();
        fUserDBPage->closeQuery();
        closeTestResultsPage();
        closeMarkersPage();
    };
    if (fCancelling || fReadOnly || !fRTTI) {
        release();
        return;
    }
    // What closing itself does to the controls is no change of the user's.
    loading = true;
    try {
        // 1.1
        if (sym.DOB().error()) {
            // The user is told first, then the date is emptied, so that the save below never sees
            // an unreadable date.
            sym.DOB().showErrorMessage(QStringLiteral("Date of birth"));
            sym.DOB().setAsString(QString());
        }
        if (sym.DOD().error()) {
            sym.DOD().showErrorMessage(QStringLiteral("Date of death"));
            sym.DOD().setAsString(QString());
        }
        // 1.2
        QString count = fUi->numIndsEB->text().trimmed();
        // An empty box counts as one individual. "5" stays 5, a text beginning with "n" becomes
        // -1, and other text such as "?" becomes -2.
        if (count.isEmpty())
            count = QStringLiteral("1");
        bool isNumber = false;
        (void)count.toInt(&isNumber);
        if (!isNumber)
            count =
                count.startsWith(QLatin1Char('n')) ? QStringLiteral("-1") : QStringLiteral("-2");
        const int represented = count.toInt(&isNumber);
        sym.setNumIndsRepresented(isNumber ? represented : 1);
        // 1.3 A health-number box holding only its mask's blanks and literals means no number.
        fRTTI->ApplyControlsToProperties(fUi->IdentifyingPage);
        // Has to follow the line above, which applies the box as it stands and could leave bare
        // mask separators as the number.
        if (!hasLetterOrDigit(fUi->propHealthNum->text()))
            sym.setHealthNum(QString());
        // 1.4
        if (!fUi->EthnicityCB->currentText().isEmpty()) {
            // A text without an id is stored as -1, and so is an id below that, such as -5. An
            // empty box skips this step and keeps the individual's ethnicity.
            const int id = fUi->EthnicityCB->currentData().isValid()
                               ? fUi->EthnicityCB->currentData().toInt()
                               : -1;
            sym.setEthnicity(id < -1 ? -1 : id);
        }
        fUi->EthnicityCB->setCurrentIndex(-1);
        // 1.5
        if (!fUi->DODEB->text().trimmed().isEmpty() && sym.IndState() == Alive) {
            // A date of death turns an individual who is still Alive into Deceased; other states
            // are kept. It runs after the controls are applied, which would otherwise put the
            // box's old state back.
            sym.setIndState(Deceased);
            // Included directly, because markChanged ignores everything while `loading` is set.
            fIndInfo.include(siIndState);
        }
        // 1.6 Only the marked columns; an untouched form writes nothing.
        if (basePedigree && !fIndInfo.isEmpty()) {
            // Without a pedigree the changes stay in the symbol and nothing is written. The checks
            // that follow look at the symbol after the save, and each runs only when its own field
            // was marked.
            pedigreeWriter().saveIndDetail(fIndInfo, sym, *basePedigree);
            // 1.7
            if (fIndInfo.contains(siProbandStatus))
                basePedigree->checkProbandStatus(&sym);
            // A new sex changes who is the mother of the partnership, as the window's own sex
            // change does.
            if (fIndInfo.contains(siSex))
                basePedigree->partnersFollowSex(sym);
        }
    } catch (...) {
        // Releases the binding, the focus connection and the pages before the caller sees the
        // error.
        release();
        throw;
    }
    release();
}

// ---- the page "User DB info" ----

void TIndDataForm::prepareUserDBPage()
{
    // The page looks the individual up by its pedigree database id, which is empty for one that
    // was never stored.
    fUserDBPage->setReadOnly(fReadOnly);
    fUserDBPage->showIndividual(fSymbol->getDBID(PedigreeDB),
                                settings().currentDBPedigreeID(),
                                isFromDatabase(),
                                databaseSource);
}

void TIndDataForm::postUserDBPage()
{
    // Posting comes first, because clearing the panel removes the values to be posted.
    fUserDBPage->post();
    fUserDBPage->clearPanel();
}

void TIndDataForm::clearUserDBPage()
{
    fUserDBPage->clearPanel();
}

// ---- the page "Manifestations" ----

void TIndDataForm::prepareManifestationsPage()
{
    // The page is told of the read-only state on every showing, since the same page object serves
    // one individual after another.
    fManifestationsPage->setReadOnly(fReadOnly);
    fManifestationsPage->showIndividual(*fSymbol, basePedigree);
}

void TIndDataForm::applyManifestationsPage()
{
    // Called from okSteps, so neither Cancel nor a reader's OK gets here.
    fManifestationsPage->apply();
}

// ---- the page "Symbols" ----

void TIndDataForm::prepareSymbolsPage()
{
    // FormShow calls this only while symbol associations are in use, the same setting that
    // saveSymbolsPage asks before it saves.
    fSymbolsPage->setReadOnly(fReadOnly);
    fSymbolsPage->showIndividual(*fSymbol, basePedigree);
}

void TIndDataForm::saveSymbolsPage()
{
    // The page holds rows only while the marks are used as diagnoses.
    if (settings().UseSymbolAssociations())
        fSymbolsPage->save();
}
