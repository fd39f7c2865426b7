/*
 * Moves one questionnaire row into the form's boxes and back out. setValues fills the boxes;
 * FormCloseQuery checks the dates and copies the boxes into the fIP fields, and getValues builds
 * its record from those fields. OK emits recordStep only after that check has passed, while Cancel
 * and Escape emit it without taking the boxes. The mother's-side surname is shared between rows:
 * getValues stores it and setValues shows it on the next row of that side.
 */
#include "sources/forms/uQuestionnaireRecord.h"

#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uQuestionnaireRecord.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kHelpContext = 1006;
const QString kMothersSide = QStringLiteral("Mother's");

// Only the first character changes: "van Dyke" becomes "Van Dyke" and "McKay" stays as it is.
QString firstUpper(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

void addItems(QTreeWidgetItem &parent, const TDiseaseListItem &item)
{
    // Each node is appended to its parent, which owns it, before its own children are added, so
    // the tree keeps the order and depth of the list.
    for (const auto &child : item.children) {
        auto *node = new QTreeWidgetItem(&parent, QStringList{child->text});
        addItems(*node, *child);
    }
}

/**
 * The disease list the tree is read from: the user's own when it is there, else the
 * installation's default. A new installation names no default (its `DefaultDSL` is blank);
 * the list shipped in the common data folder then serves, as it does on the individual form.
 */
QString diseaseListFile(const QString &userList)
{
    const QDir common(folders::commonDataFolder());
    if (isBareListName(userList) && QFileInfo::exists(common.filePath(userList)))
        return common.filePath(userList);
    const QString fallback = defaultDiseaseList();
    // A bare name is looked up in the common folder, and anything else is used as a path.
    // Existence is not tested here, so a missing default shows up when loadDiseaseTree fails to
    // read it.
    if (!fallback.trimmed().isEmpty())
        return isBareListName(fallback) ? common.filePath(fallback) : fallback;
    const QString shipped = common.filePath(QStringLiteral("RidozaRovoVudu.dsl"));
    // An empty result tells loadDiseaseTree that there is no list to read.
    return QFileInfo::exists(shipped) ? shipped : QString();
}

} // namespace

TQuestionnaireRecordForm::TQuestionnaireRecordForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TQuestionnaireRecordForm>())
{
    fUi->setupUi(this);
    showDateOrderBeside(fUi->DOBEB);
    showDateOrderBeside(fUi->DODEB);
    setModal(false);
    // Keeps Cancel from becoming the dialog's default button when it has the focus, which Enter
    // would then press.
    fUi->CancelBtn->setAutoDefault(false);
    // A line edit has no signal for gaining the focus, so eventFilter watches for it and calls
    // AgeEBEnter.
    fUi->AgeEB->installEventFilter(this);
    connect(fUi->CancerTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        CancerTreeViewChange();
    });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

TQuestionnaireRecordForm::~TQuestionnaireRecordForm() = default;

// The side is read from the label on screen, so the answer belongs to the row last given to
// setValues. The comparison is case-sensitive: "Mother's father" matches, "Mother" does not.
bool TQuestionnaireRecordForm::isMothersSide() const
{
    return fUi->RelationshipLabel->text().startsWith(kMothersSide);
}

void TQuestionnaireRecordForm::setValues(const TQuestionnaireRowLoad &row)
{
    const TQuestionnaireRecord &values = row.values;
    // Must come before the surname is set below, because isMothersSide reads this label.
    fUi->RelationshipLabel->setText(row.relationship);
    fUi->MotherLabel->setText(row.mother);
    fUi->FatherLabel->setText(row.father);
    fUi->IDLabel->setText(row.id);
    fUi->SexCB->setCurrentText(values.sex);
    fUi->FirstEB->setText(values.first);
    // On the mother's side the row's own surname is ignored: after "Jones" was taken on one such
    // row, the next one shows "Jones" whatever the grid holds.
    fUi->SurnameCB->setCurrentText(isMothersSide() ? fMatSurname : values.surname);
    fUi->DOBEB->setText(values.birth);
    fUi->AliveCB->setCurrentText(values.alive);
    fUi->DODEB->setText(values.death);
    fUi->CancerLabel->setText(values.diagnoses);
    fUi->CommentMemo->setPlainText(values.comment);
    fUi->AgeEB->setText(values.age);
    fIPdobCert = values.birthCertainty;
    fIPdodCert = values.deathCertainty;
}

// Reads the fIP fields, not the boxes, so FormCloseQuery must have answered true for this row
// first. Calling it also has an effect: on a mother's-side row it updates the surname that
// setValues will show next.
TQuestionnaireRecord TQuestionnaireRecordForm::getValues()
{
    TQuestionnaireRecord values;
    values.first = fIPfirst;
    values.surname = fIPsurname;
    values.sex = fIPsex;
    values.birth = fIPdob;
    values.alive = fIPalive;
    values.death = fIPdod;
    values.diagnoses = fIPcancer;
    values.comment = fIPcomment;
    values.age = fIPage;
    values.birthCertainty = fIPdobCert;
    values.deathCertainty = fIPdodCert;
    if (isMothersSide())
        fMatSurname = fIPsurname;
    return values;
}

void TQuestionnaireRecordForm::resetList()
{
    // Clearing a combo box also empties its edit text, so what the user sees is saved and put
    // back.
    const QString shown = fUi->SurnameCB->currentText();
    fUi->SurnameCB->clear();
    fUi->SurnameCB->setCurrentText(shown);
}

void TQuestionnaireRecordForm::loadDiseaseTree()
{
    const QString userList = UserDetails().diseaseList();
    // The flag is needed besides the name: both names are empty at first when the user has no list
    // set, and the comparison alone would take the tree for loaded.
    if (fDiseasesLoaded && userList == fDiseaseList)
        return;
    QTreeWidget &tree = *fUi->CancerTreeView;
    tree.clear();
    // The state is reset before reading, so a failed load leaves an empty tree and is tried again
    // the next time the form is shown.
    fDiseasesLoaded = false;
    fDiseaseList.clear();
    TDiseaseList list;
    const QString file = diseaseListFile(userList);
    if (file.isEmpty() || !list.read(file)) {
        showMessageDialog(QStringLiteral("Pedigree questionnaire"),
                          QStringLiteral("There is no default disease list."),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
        return;
    }
    addItems(*tree.invisibleRootItem(), list.root());
    fDiseasesLoaded = true;
    // The setting is remembered, not the file it led to, because the setting is what the next call
    // compares.
    fDiseaseList = userList;
}

void TQuestionnaireRecordForm::CancerTreeViewChange()
{
    const QTreeWidgetItem *current = fUi->CancerTreeView->currentItem();
    const QList<QTreeWidgetItem *> chosen = fUi->CancerTreeView->selectedItems();
    // The current item decides, even if other diseases are still selected: moving to either of
    // these two entries empties the label.
    if (!current || chosen.isEmpty() || current->text(0) == QStringLiteral("No cancer")
        || current->text(0) == QStringLiteral("Common")) {
        fUi->CancerLabel->clear();
        return;
    }
    // Keep the order the diseases were chosen in: those already shown first.
    QStringList names = fUi->CancerLabel->text().isEmpty()
                            ? QStringList()
                            : fUi->CancerLabel->text().split(QStringLiteral("; "));
    QStringList selected;
    for (const QTreeWidgetItem *item : chosen)
        selected << item->text(0);
    // With "Breast; Ovary" shown and Ovary and Colon now selected, this leaves "Ovary" and the
    // loop below adds "Colon", giving "Ovary; Colon". Names are compared by text, so the same name
    // in two branches appears once.
    names.removeIf([&selected](const QString &name) { return !selected.contains(name); });
    for (const QString &name : std::as_const(selected))
        if (!names.contains(name))
            names << name;
    fUi->CancerLabel->setText(names.join(QStringLiteral("; ")));
}

void TQuestionnaireRecordForm::AgeEBEnter()
{
    // The checks work on copies, so the date boxes keep what was typed. A wrong date ends this
    // without a message, since FormCloseQuery reports it when the row is closed.
    QString birth = fUi->DOBEB->text();
    QString death = fUi->DODEB->text();
    if (!checkDateText(birth, fIPdobCert, false) || !checkDateText(death, fIPdodCert, false))
        return;
    // Computed even for an empty birth date, but used only in the branches that require one.
    const QDate born = questionnaireDate(birth);
    if (!birth.isEmpty() && !death.isEmpty()) {
        const QDate died = questionnaireDate(death);
        if (died <= born)
            showMessageDialog(QStringLiteral("Entering age"),
                              QStringLiteral("Date of death before date of birth?"),
                              QStringLiteral("Please check dates of birth and death."),
                              cbOK,
                              0,
                              tiInformation);
        fUi->AgeEB->setText(QString::number(wholeYearsBetween(born, died)));
    } else if (!birth.isEmpty() && fUi->CancerLabel->text().isEmpty()
               && !fUi->AliveCB->currentText().startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
        fUi->AgeEB->setText(QString::number(wholeYearsBetween(born, clockToday())));
    }
    // Selects the text so that typing replaces the suggested age.
    fUi->AgeEB->selectAll();
}

bool TQuestionnaireRecordForm::FormCloseQuery()
{
    fIPdob = fUi->DOBEB->text();
    fIPdod = fUi->DODEB->text();
    // The certainties are cleared so that those of the row loaded by setValues do not carry over
    // into this check.
    fIPdobCert.clear();
    fIPdodCert.clear();
    // Shows the message and answers false, so a failed check can return it directly. The dates are
    // checked before the other fields are taken, so a refusal leaves those as they were.
    const auto refuse = [](const QString &instruction, const QString &content) {
        showMessageDialog(
            QStringLiteral("Closing form"), instruction, content, cbOK, 0, tiInformation);
        return false;
    };
    if (!checkDateText(fIPdob, fIPdobCert, false))
        return refuse(QStringLiteral("Date of birth incorrect."),
                      QStringLiteral("Please check format of date."));
    if (!checkDateText(fIPdod, fIPdodCert, false))
        return refuse(QStringLiteral("Date of death incorrect."),
                      QStringLiteral("Please check the format of the date."));
    fIPfirst = firstUpper(fUi->FirstEB->text());
    fIPsurname = firstUpper(fUi->SurnameCB->currentText());
    // The match is exact and case-sensitive, so a surname enters the list once, while "Smith" and
    // "SMITH" count as two.
    if (fUi->SurnameCB->findText(fIPsurname, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        fUi->SurnameCB->addItem(fIPsurname);
    fUi->SurnameCB->setCurrentText(fIPsurname);
    // An empty sex box is taken as "Female".
    fIPsex = fUi->SexCB->currentText().isEmpty() ? QStringLiteral("Female")
                                                 : firstUpper(fUi->SexCB->currentText());
    fIPalive = fUi->AliveCB->currentText();
    fIPcancer = fUi->CancerLabel->text();
    // A label equal to the tree's first top-level entry is stored as no diagnosis. With an empty
    // tree there is no such entry and the label is kept.
    if (const QTreeWidgetItem *first = fUi->CancerTreeView->topLevelItem(0);
        first && fIPcancer == first->text(0))
        fIPcancer.clear();
    fIPcomment = fUi->CommentMemo->toPlainText();
    fIPage = fUi->AgeEB->text();
    return true;
}

void TQuestionnaireRecordForm::OKBtnClick()
{
    fUi->FirstEB->setFocus();
    // Set before the check and withdrawn if it fails, so closedOK() is already true for whoever
    // receives recordStep.
    fClosedOK = true;
    // A wrong date keeps the form on this row until it is put right or the row is cancelled.
    if (!FormCloseQuery()) {
        fClosedOK = false;
        return;
    }
    Q_EMIT recordStep(kClosedOK, fCurrentRow);
    fUi->CancerTreeView->clearSelection();
}

// The boxes are not checked or taken, so the fIP fields still hold the values of the last
// successful check, not this row's.
void TQuestionnaireRecordForm::CancelBtnClick()
{
    fUi->FirstEB->setFocus();
    fClosedOK = false;
    Q_EMIT recordStep(kCancelled, fCurrentRow);
}

void TQuestionnaireRecordForm::HelpBtnClick()
{
    showHelpTopic(kHelpContext);
}

void TQuestionnaireRecordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and must not reset the state of a row being edited.
    if (event->spontaneous())
        return;
    fUi->CancerLabel->setFixedSize(320, 48);
    fClosedOK = false;
    loadDiseaseTree();
}

void TQuestionnaireRecordForm::closeEvent(QCloseEvent *event)
{
    // Closed by its frame: no step; the dialog's own close would cancel the row.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// QDialog::reject is not called, so the form does not hide itself here; what happens next is up to
// the receiver of recordStep.
void TQuestionnaireRecordForm::reject()
{
    CancelBtnClick();
}

bool TQuestionnaireRecordForm::eventFilter(QObject *watched, QEvent *event)
{
    // The age is filled before the box handles the focus event, which is then passed on as usual.
    if (watched == fUi->AgeEB && event->type() == QEvent::FocusIn)
        AgeEBEnter();
    return QDialog::eventFilter(watched, event);
}
