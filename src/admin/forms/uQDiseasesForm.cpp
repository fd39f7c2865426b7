/*
 * Lets a user build an ordered set of nine quick diseases from a source on the left and writes it
 * back to the settings on OK. The source is in one of two modes, tree or external list, and the
 * flat list widget serves both: it shows the search matches of the tree and the names of the
 * external list. Buttons, double click, F10 and drops all end in addQuickDisease, which guards
 * against duplicates. The grid holds the working copy, so FormShow has to fill it before the form
 * is shown, and the settings' rows change when CloseBtnClick runs.
 */
#include "admin/forms/uQDiseasesForm.h"

#include "admin/forms/uDiseaseList.h"
#include "admin/uUserDetails.h"
#include "database/uExtDiseaseList.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/forms/uViewDrops.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column positions in the grid; the header labels and both items made by setRow follow this order.
constexpr int kNameColumn = 0;
constexpr int kAgeColumn = 1;

// The text comes as a QString because the arrow captions are outside Latin-1, while the name and
// hint pass through QLatin1String and so must stay within it. A null hint leaves the button
// without a tool tip. The parent owns the button.
QPushButton *button(QWidget *parent, const QString &text, const char *name, const char *hint)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    if (hint)
        made->setToolTip(QLatin1String(hint));
    return made;
}

} // namespace

// Builds the controls by hand and wires them. The settings are kept by reference and must outlive
// the form; they are not read here but in FormShow.
TQDiseasesForm::TQDiseasesForm(TViewAttributes &settings,
                               adminforms::TDiseaseListChooser chooser,
                               QWidget *parent)
    : QDialog(parent)
    , fSettings(settings)
    , fChooser(std::move(chooser))
{
    setObjectName(QStringLiteral("TQDiseasesForm"));
    setWindowTitle(QStringLiteral("Quick diseases form"));
    auto *layout = new QGridLayout(this);

    auto *source = new QVBoxLayout;
    NoteLabel = new QLabel(QStringLiteral("Use the buttons to load an alternative file of "
                                          "manifestations or a list from an external DB"),
                           this);
    NoteLabel->setWordWrap(true);
    source->addWidget(NoteLabel);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search list for:"), this));
    DiseaseListEdit = new QLineEdit(this);
    DiseaseListEdit->setObjectName(QStringLiteral("DiseaseListEdit"));
    DiseaseListEdit->setToolTip(
        QStringLiteral("Letters typed in here will narrow the list of manifestation at the left."));
    search->addWidget(DiseaseListEdit);
    source->addLayout(search);
    DiseaseTree = new QTreeWidget(this);
    DiseaseTree->setObjectName(QStringLiteral("DiseaseTree"));
    DiseaseTree->setHeaderHidden(true);
    // Several tree items can be selected at once, which is why the tree's paths go through
    // treeSelection and addTexts, while the flat list hands over its current item.
    DiseaseTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DiseaseTree->setDragEnabled(true);
    DiseaseTree->setDragDropMode(QAbstractItemView::DragOnly);
    DiseaseTree->setToolTip(
        QStringLiteral("List of diseases - changes lists using the two buttons on the left."));
    source->addWidget(DiseaseTree, 1);
    DiseaseList = new QListWidget(this);
    DiseaseList->setObjectName(QStringLiteral("DiseaseList"));
    DiseaseList->setDragEnabled(true);
    DiseaseList->setDragDropMode(QAbstractItemView::DragOnly);
    // The flat list shares the column with the tree and starts hidden; showList and useTreeList
    // swap the two.
    DiseaseList->hide();
    source->addWidget(DiseaseList, 1);
    auto *lists = new QHBoxLayout;
    OtherListBtn = button(this,
                          QStringLiteral("Other manifestation list"),
                          "OtherListBtn",
                          "Opens dialog for choice of disease lists.");
    ReloadBtn = button(this,
                       QStringLiteral("Load manifestation list"),
                       "ReloadBtn",
                       "Loads an external disease list if this has been set up.");
    lists->addWidget(OtherListBtn);
    lists->addWidget(ReloadBtn);
    source->addLayout(lists);
    layout->addLayout(source, 0, 0);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    QPushButton *add = button(this,
                              QStringLiteral("⇨"),
                              "AddBtn",
                              "Move selected item in disease list to the manifestations list.");
    QPushButton *remove = button(this,
                                 QStringLiteral("⇦"),
                                 "DeleteBtn",
                                 "Remove the selected manifestation from the list for quick "
                                 "editing.");
    arrows->addWidget(add);
    arrows->addWidget(remove);
    arrows->addStretch();
    layout->addLayout(arrows, 0, 1);

    auto *quick = new QHBoxLayout;
    DiagnosisGrid = new QTableWidget(kRows, 2, this);
    DiagnosisGrid->setObjectName(QStringLiteral("DiagnosisGrid"));
    DiagnosisGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Manifestation"), QStringLiteral("Show diagnosis age")});
    // Whole-row, single selection lets selectedRow work from the grid's current row alone.
    DiagnosisGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DiagnosisGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DiagnosisGrid->setColumnWidth(kNameColumn, 240);
    DiagnosisGrid->horizontalHeader()->setStretchLastSection(true);
    // The callback receives the view the drag started in, and dropFrom uses it to tell the tree
    // from the flat list.
    new TDropsFromViews(
        *DiagnosisGrid, {DiseaseTree, DiseaseList}, [this](QWidget *source) { dropFrom(source); });
    // Gives each row its name item and check box from the start, so the grid is complete before
    // FormShow loads the settings.
    for (int row = 1; row <= kRows; ++row)
        setRow(row, QString(), false);
    quick->addWidget(DiagnosisGrid, 1);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    QPushButton *up =
        button(this, QStringLiteral("⇧"), "UpBtn", "Move the selected manifestation up the list.");
    QPushButton *down = button(
        this, QStringLiteral("⇩"), "DownBtn", "Move the selected manifestation down the list.");
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    quick->addLayout(moves);
    layout->addLayout(quick, 0, 2);

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons, 1, 0, 1, 3);

    connect(add, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(up, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(down, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    connect(OtherListBtn, &QPushButton::clicked, this, [this] { ExternalListBtnClick(); });
    connect(ReloadBtn, &QPushButton::clicked, this, [this] { ReloadBtnClick(); });
    connect(DiseaseListEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        DiseaseListEditChange(text);
    });
    // A double click adds the whole tree selection, not just the item under the mouse.
    connect(
        DiseaseTree, &QTreeWidget::itemDoubleClicked, this, [this] { addTexts(treeSelection()); });
    // Routes the tree's key presses through eventFilter, where F10 is picked up.
    DiseaseTree->installEventFilter(this);
    // The rows must be stored before accept ends the modal run, as the caller may read the
    // settings as soon as it returns. Cancel goes straight to reject and skips the storing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        CloseBtnClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { showHelpTopic(0); });
}

TQDiseasesForm::~TQDiseasesForm() = default;

// ---- The rows ----

QString TQDiseasesForm::rowName(int row) const
{
    // Rows count from 1 here, as in the settings, and from 0 in the table: row 1 is table row 0. A
    // missing item reads as an empty name, which means a free row.
    const QTableWidgetItem *item = DiagnosisGrid->item(row - 1, kNameColumn);
    return item ? item->text() : QString();
}

// Uses the same 1-based row as rowName; a missing item counts as unchecked.
bool TQDiseasesForm::rowAge(int row) const
{
    const QTableWidgetItem *item = DiagnosisGrid->item(row - 1, kAgeColumn);
    return item && item->checkState() == Qt::Checked;
}

// Replaces both items of the row. The table takes ownership of the new items and deletes the old
// ones, so an item pointer fetched earlier must not be used after this call.
void TQDiseasesForm::setRow(int row, const QString &name, bool age)
{
    DiagnosisGrid->setItem(row - 1, kNameColumn, new QTableWidgetItem(name));
    auto *box = new QTableWidgetItem;
    // Leaving out the editable flag keeps text from being typed into the age cell; it can still be
    // ticked and selected.
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    box->setCheckState(age ? Qt::Checked : Qt::Unchecked);
    DiagnosisGrid->setItem(row - 1, kAgeColumn, box);
}

// Calls useTreeList first so that tree mode is in force when the search box is cleared: if the box
// held text, the change handler then takes the tree branch and brings the tree back.
void TQDiseasesForm::FormShow()
{
    useTreeList();
    DiseaseListEdit->clear();
    for (int row = 1; row <= kRows; ++row) {
        const QString name = fSettings.getQDiseases(row);
        // A row without a name gets an unchecked box, whatever age flag the settings hold for it.
        setRow(row, name, !name.isEmpty() && fSettings.GetQDiseasesAge(row));
    }
}

// Writes all nine positions, the empty ones too, so a disease removed in the grid is also cleared
// in the settings.
void TQDiseasesForm::CloseBtnClick()
{
    for (int row = 1; row <= kRows; ++row) {
        fSettings.setQDiseases(row, rowName(row));
        fSettings.SetQDiseasesAge(row, rowAge(row));
    }
}

// Names are compared exactly, including case. When the nine rows are taken the name is dropped
// without a message.
void TQDiseasesForm::addQuickDisease(const QString &name)
{
    if (name.isEmpty())
        return;
    // The duplicate check covers all rows before a free one is sought, because a gap may come
    // before the match. With row 1 empty and row 2 holding "Asthma", adding "Asthma" must leave
    // row 1 empty.
    for (int row = 1; row <= kRows; ++row)
        if (rowName(row) == name)
            return;
    for (int row = 1; row <= kRows; ++row) {
        if (rowName(row).isEmpty()) {
            setRow(row, name, true);
            return;
        }
    }
}

// Adds in the given order, so if two rows are free and three new names arrive, the first two get
// in.
void TQDiseasesForm::addTexts(const QStringList &texts)
{
    for (const QString &text : texts)
        addQuickDisease(text);
}

QStringList TQDiseasesForm::treeSelection() const
{
    QStringList texts;
    for (const QTreeWidgetItem *item : DiseaseTree->selectedItems())
        texts << item->text(0);
    return texts;
}

void TQDiseasesForm::addSelected()
{
    // Asks isHidden rather than isVisible: it reports whether the tree itself was hidden, and so
    // also gives the right answer while the form is not on screen. The tree is hidden in external
    // mode and while search matches are listed.
    if (!DiseaseTree->isHidden()) {
        addTexts(treeSelection());
        DiseaseTree->setFocus();
        return;
    }
    if (const QListWidgetItem *item = DiseaseList->currentItem())
        addQuickDisease(item->text());
    DiseaseList->setFocus();
}

// Gives the 1-based row, or 0 when the grid has no current row; callers treat 0 as nothing to do.
int TQDiseasesForm::selectedRow() const
{
    const int current = DiagnosisGrid->currentRow();
    return current < 0 ? 0 : current + 1;
}

void TQDiseasesForm::DeleteBtnClick()
{
    const int selected = selectedRow();
    if (selected < 1)
        return;
    // Goes downwards so that each row is read before it is overwritten. Deleting row 7 copies 8
    // into 7 and 9 into 8, and then row 9 is emptied.
    for (int row = selected; row < kRows; ++row)
        setRow(row, rowName(row + 1), rowAge(row + 1));
    setRow(kRows, QString(), false);
}

void TQDiseasesForm::swapRows(int a, int b)
{
    // Row a is saved first, since setRow destroys its items.
    const QString name = rowName(a);
    const bool age = rowAge(a);
    setRow(a, rowName(b), rowAge(b));
    setRow(b, name, age);
    // Moves the selection along with the disease, so repeated clicks on an arrow keep carrying the
    // same one.
    DiagnosisGrid->setCurrentCell(b - 1, kNameColumn);
}

void TQDiseasesForm::UpBtnClick()
{
    const int selected = selectedRow();
    // Row 1 has nothing above it, and 0 means no selection.
    if (selected >= 2)
        swapRows(selected, selected - 1);
}

void TQDiseasesForm::DownBtnClick()
{
    const int selected = selectedRow();
    // The last row cannot go down; the lower bound rules out the 0 of an empty selection.
    if (selected >= 1 && selected < kRows)
        swapRows(selected, selected + 1);
}

// Takes what is selected in the source view and ignores the drag's own data; a source other than
// the two views adds nothing.
void TQDiseasesForm::dropFrom(QWidget *source)
{
    if (source == DiseaseTree)
        addTexts(treeSelection());
    else if (source == DiseaseList && DiseaseList->currentItem())
        addQuickDisease(DiseaseList->currentItem()->text());
}

bool TQDiseasesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DiseaseTree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F10) {
        addTexts(treeSelection());
        // Returning true stops F10 here, before the tree or the form can act on it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- The two sources ----

TExtDiseaseList *TQDiseasesForm::extList() const
{
    // A list set through setExtDiseaseList wins over the data module's. The result is null when
    // there is neither, so callers have to check it.
    if (fExtList)
        return fExtList;
    TPedigreeDataModule *module = PedigreeDataModule();
    return module ? &module->extDiseaseListCDS : nullptr;
}

bool TQDiseasesForm::extListAvailable() const
{
    return UserDetails().ExtDiseaseListAvailable();
}

void TQDiseasesForm::useTreeList()
{
    fUsingExternal = false;
    DiseaseList->hide();
    DiseaseTree->show();
    OtherListBtn->show();
    ReloadBtn->setText(QStringLiteral("Load external disease list"));
    // The way into external mode is offered when the user's details say such a list is available.
    // useExternalList leaves the button's visibility alone, as it is then the way back.
    ReloadBtn->setVisible(extListAvailable());
    NoteLabel->show();
    const QString loaded = loadUserDiseaseTree(*DiseaseTree);
    // When no tree was loaded, the name falls back to the path of the list set for the user, so
    // listFileName still has something to report.
    fListFileName = loaded.isEmpty() ? diseaseListFolder() + UserDetails().diseaseList() : loaded;
}

void TQDiseasesForm::useExternalList()
{
    // The mode is set before the list is filled, because DiseaseListEditChange chooses its branch
    // by this flag.
    fUsingExternal = true;
    DiseaseTree->hide();
    OtherListBtn->hide();
    ReloadBtn->setText(QStringLiteral("Load tree list"));
    NoteLabel->hide();
    {
        // Clearing the box would otherwise run DiseaseListEditChange, which could fill the list a
        // further time before the fill below.
        const QSignalBlocker quiet(DiseaseListEdit);
        DiseaseListEdit->clear();
    }
    DiseaseList->clear();
    showList();
    fillFromExternalList();
    // From here on, typing in the search box may filter the external list; until then the handler
    // returns early.
    fDiagnosisInitialised = true;
}

void TQDiseasesForm::showList()
{
    DiseaseTree->hide();
    DiseaseList->show();
}

// Rebuilds the widget from the records the list currently exposes, so a filter set beforehand
// decides what appears. Without a list the widget is left empty.
void TQDiseasesForm::fillFromExternalList()
{
    DiseaseList->clear();
    const TExtDiseaseList *list = extList();
    if (!list)
        return;
    QStringList names;
    for (int record = 0; record < list->recordCount(); ++record) {
        const QVariant name = list->value(record, 0);
        // Records with a null first field are skipped, so widget rows need not match record
        // numbers.
        if (!name.isNull())
            names << name.toString();
    }
    DiseaseList->addItems(names);
}

void TQDiseasesForm::ReloadBtnClick()
{
    if (fUsingExternal)
        useTreeList();
    else
        useExternalList();
}

void TQDiseasesForm::ExternalListBtnClick()
{
    if (!fChooser)
        return;
    TUserDetails &user = UserDetails();
    // An empty optional means the choice was cancelled, and nothing changes.
    const std::optional<QString> chosen = fChooser(this, user.diseaseList());
    if (!chosen)
        return;
    try {
        user.setDiseaseList(*chosen);
    } catch (const TDatabaseError &) {
        // Reported; the list is shown all the same.
    }
    const QString file = diseaseListFolder() + *chosen;
    // The name is updated after a successful load, so a missing or unreadable file leaves the
    // earlier one in place.
    if (QFileInfo::exists(file) && loadDiseaseTreeFile(*DiseaseTree, file))
        fListFileName = file;
}

void TQDiseasesForm::DiseaseListEditChange(const QString &text)
{
    if (fUsingExternal) {
        TExtDiseaseList *list = extList();
        if (!fDiagnosisInitialised || !list)
            return;
        // The list as loaded names its diseases in its first field, whatever the source's column.
        if (text.isEmpty()) {
            list->clearFilter();
            fillFromExternalList();
            return;
        }
        list->setFilter(text);
        fillFromExternalList();
        // The filter is lifted as soon as the names are copied: the list may belong to the data
        // module and be used outside this form. The widget keeps the narrowed names.
        list->clearFilter();
        return;
    }
    // Matches from the tree go into the flat list, which then takes the tree's place. An empty
    // search text, or a tree without items, falls through to showing the tree.
    if (DiseaseTree->topLevelItemCount() > 0 && !text.isEmpty()) {
        DiseaseList->clear();
        DiseaseList->addItems(diseaseTreeMatches(*DiseaseTree, text));
        showList();
        return;
    }
    DiseaseList->hide();
    DiseaseList->clear();
    DiseaseTree->show();
}

int showQuickDiseases(TViewAttributes &settings,
                      adminforms::TDiseaseListChooser chooser,
                      QWidget *owner)
{
    TQDiseasesForm form(settings, std::move(chooser), owner);
    // Must come before the modal run, as the constructor leaves the rows empty. The form lives on
    // the stack, so the result and the settings are what remain of it.
    form.FormShow();
    return presenter().execModal(form);
}
