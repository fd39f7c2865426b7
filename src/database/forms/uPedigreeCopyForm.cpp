/*
 * Offers the families that only one of two databases has and copies them across in either or both
 * directions. The constructor reads the numbers of both sides, drops the shared ones and fills two
 * check lists. The choice of direction drives the form's height through the button group's signal,
 * and showing the form sets the initial choice. The copy button then passes the lists, wrapped as
 * copy entries, to copyCheckedPedigrees with the connections ordered for the direction.
 */
#include "database/forms/uPedigreeCopyForm.h"

#include "database/forms/uCopyEntries.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "ui_uPedigreeCopyForm.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace {

/** The numbers as the list's entries, none checked. */
void fillCheckList(QListWidget &list, const QStringList &numbers)
{
    list.clear();
    for (const QString &number : numbers)
        addCheckItem(list, number, false);
}

} // namespace

QStringList listPedigreeNumbers(TDataConnection &connection)
{
    QStringList numbers;
    TStatementResult rows =
        connection.run(QStringLiteral("SELECT userPedigreeID, PedigreeName FROM Pedigrees ORDER BY "
                                      "userPedigreeID;"),
                       {},
                       eStatementUse::suForwardOnly);
    // After a failure the error is shown and the list comes back empty, which the caller cannot
    // tell from a database without pedigrees.
    if (!rows) {
        showDBErrors(connection.connection());
        return numbers;
    }
    while (rows.query.next())
        numbers << rows.query.value(0).toString();
    return numbers;
}

// Walks both sorted lists in step, always advancing past the smaller number. With local "10", "2",
// "3" and external "2", "4", the walk passes "10", removes "2" from both and passes "3", leaving
// "10", "3" and "4". Note that "10" sorts before "2", as text does.
void removeSharedPedigrees(QStringList &local, QStringList &external)
{
    // QString's own order compares the UTF-16 code units: the ordinal order of the walk.
    std::sort(local.begin(), local.end());
    std::sort(external.begin(), external.end());
    qsizetype l = 0;
    qsizetype e = 0;
    while (l < local.size() && e < external.size()) {
        if (local[l] == external[e]) {
            // Neither index moves here, because the next elements slide into the freed positions.
            local.removeAt(l);
            external.removeAt(e);
        } else if (local[l] < external[e]) {
            ++l;
        } else {
            ++e;
        }
    }
}

TPedigreeCopyForm::TPedigreeCopyForm(TPedigreeDataModule &module, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPedigreeCopyForm>())
    , fModule(module)
{
    fUi->setupUi(this);
    localLB = fUi->localLB;
    extLB = fUi->extLB;
    // The heights are the form's own: the layout does not hold it to its contents' size.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    fChoice = new QButtonGroup(this);
    // The position in this array becomes the button's id, which copyChoice returns and
    // CopyBtnClick tests: 0 to external, 1 from external, 2 both ways, 3 selected files.
    // kSelectFiles must match the last one.
    QRadioButton *const items[] = {
        fUi->CopyToExternalRB, fUi->CopyFromExternalRB, fUi->CopyBothWaysRB, fUi->SelectFilesRB};
    for (int i = 0; i < 4; ++i)
        fChoice->addButton(items[i], i);
    connect(fChoice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A change of choice toggles two buttons, one off and one on; reacting to the one switched
        // on handles it once.
        if (checked)
            CopyRGClick();
    });
    connect(fUi->CopyBtn, &QPushButton::clicked, this, &TPedigreeCopyForm::CopyBtnClick);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TPedigreeCopyForm::HelpBtnClick);

    LocalPedigrees = listPedigreeNumbers(fModule.PedigreeDBConnection);
    ExtPedigrees = listPedigreeNumbers(fModule.ExternalPedigreeConnection);
    removeSharedPedigrees(LocalPedigrees, ExtPedigrees);
    fillCheckList(*localLB, LocalPedigrees);
    fillCheckList(*extLB, ExtPedigrees);
}

TPedigreeCopyForm::~TPedigreeCopyForm() = default;

void TPedigreeCopyForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPedigreeCopyForm::FormShow()
{
    setFormHeight(kChoiceHeight);
    // If this changes the choice, the toggle signal runs CopyRGClick, which enlarges the form
    // again and shows the lists.
    setCopyChoice(kSelectFiles);
}

int TPedigreeCopyForm::copyChoice() const
{
    return fChoice->checkedId();
}

void TPedigreeCopyForm::setCopyChoice(int item)
{
    // An id without a button, such as -1, is ignored.
    if (QAbstractButton *button = fChoice->button(item))
        button->setChecked(true);
}

void TPedigreeCopyForm::setFormHeight(int height)
{
    // The lists are shown for exactly kListsHeight, so any other height hides them.
    fUi->ListsPanel->setVisible(height == kListsHeight);
    resize(width(), height);
}

void TPedigreeCopyForm::CopyRGClick()
{
    setFormHeight(copyChoice() == kSelectFiles ? kListsHeight : kChoiceHeight);
    const QScreen *onScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    // Only the vertical position changes. On a screen 1080 high, a form of 700 goes to y = 190 and
    // one of 224 to y = 428.
    if (onScreen)
        move(x(), (onScreen->geometry().height() - height()) / 2);
}

void TPedigreeCopyForm::CopyBtnClick()
{
    // The lists are shown for every choice, so that the rows selected through the adapters during
    // the copy can be seen.
    setFormHeight(kListsHeight);
    const int item = copyChoice();
    TListWidgetCopyEntries local(*localLB);
    TListWidgetCopyEntries external(*extLB);
    // The two lambdas mirror each other: entries, pedigree connections and user connections all
    // swap sides together. A change to one must be matched in the other, or data and user records
    // would go in different directions.
    const auto copyOut = [&] {
        copyCheckedPedigrees(local,
                             fModule.PedigreeDBConnection,
                             fModule.ExternalPedigreeConnection,
                             fModule.UserDataConnection,
                             fModule.externalUserConnection,
                             ckJustCopy,
                             uaCopiedOut);
    };
    const auto copyIn = [&] {
        copyCheckedPedigrees(external,
                             fModule.ExternalPedigreeConnection,
                             fModule.PedigreeDBConnection,
                             fModule.externalUserConnection,
                             fModule.UserDataConnection,
                             ckJustCopy,
                             uaCopiedIn);
    };
    // Choice 2 enters both blocks, copying out first and then in. These choices check every entry
    // beforehand, while kSelectFiles uses the check marks as the user left them. With no choice
    // made, the id is -1 and nothing is copied.
    if (item == 0 || item == 2) {
        checkAll(*localLB);
        copyOut();
    }
    if (item == 1 || item == 2) {
        checkAll(*extLB);
        copyIn();
    }
    if (item == kSelectFiles) {
        copyOut();
        copyIn();
    }
}

void TPedigreeCopyForm::HelpBtnClick()
{
    showHelpTopic(1620);
}
