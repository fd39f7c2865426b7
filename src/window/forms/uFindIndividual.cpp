/*
 * Lists a family's individuals as sorted texts in a two-level tree and turns the picked node back
 * into an individual's index. Each text ends in the index between braces, which is the only link
 * from a node to its individual: entryOf writes it and indexOfNode reads it. fillTree collects,
 * sorts and groups the texts, and is run again when the family, the form's showing or the sort
 * type calls for it. The group keys are cut from those same texts, so their layout, the separators
 * and the sorting depend on each other.
 */
#include "window/forms/uFindIndividual.h"

#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "ui_uFindIndividual.h"

#include <QButtonGroup>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

namespace {

// The text begins with the value it is sorted on, since sorting and grouping see nothing but the
// text.
QString entryOf(const TSymbol &sym, int n, int type)
{
    const QString index = QStringLiteral(" {%1}").arg(n);
    switch (type) {
    case TFindIndividualForm::fiSurnames:
        return sym.LastName() + QStringLiteral(", ") + sym.FirstName() + QStringLiteral(" d.o.b. ")
               + sym.DOB().AsString() + index;
    case TFindIndividualForm::fiFirstNames:
        return sym.FirstName() + QLatin1Char(' ') + sym.LastName() + QStringLiteral(" d.o.b. ")
               + sym.DOB().AsString() + index;
    case TFindIndividualForm::fiDatesOfBirth: {
        // Year first, so that the text up to the first slash is the group key: 2 October 1950
        // gives "1950/10/2 Anna Berg {7}" for index 7.
        const QDate born = sym.DOB().toQDate();
        return QStringLiteral("%1/%2/%3 %4 %5 {%6}")
            .arg(born.year())
            .arg(born.month())
            .arg(born.day())
            .arg(sym.FirstName(), sym.LastName())
            .arg(n);
    }
    default:
        return sym.individualID() + index;
    }
}

/** Entries the tree passes over: those without the name or date they are sorted on. */
bool passedOver(const QString &entry, int type)
{
    if (type == TFindIndividualForm::fiIndividualID)
        return entry.isEmpty();
    // An empty surname leaves the comma in front, as in ", Anna", and an empty first name leaves
    // the space before the surname.
    const QChar missing =
        type == TFindIndividualForm::fiSurnames ? QLatin1Char(',') : QLatin1Char(' ');
    return entry.startsWith(missing);
}

// "Berg, Anna" gives "Berg", "Anna Maria Berg" gives "Anna", "1950/10/2" gives "1950" and the id
// "AB12" gives "AB".
QString groupKey(const QString &entry, int type)
{
    if (type == TFindIndividualForm::fiIndividualID)
        return entry.left(2);
    const QChar separator = type == TFindIndividualForm::fiSurnames     ? QLatin1Char(',')
                            : type == TFindIndividualForm::fiFirstNames ? QLatin1Char(' ')
                                                                        : QLatin1Char('/');
    const int at = entry.indexOf(separator);
    return at < 0 ? QString() : entry.left(at);
}

} // namespace

TFindIndividualForm::TFindIndividualForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TFindIndividualForm>())
{
    fUi->setupUi(this);
    fSelectionGroup = new QButtonGroup(this);
    fSelectionGroup->addButton(fUi->SurnamesRB, fiSurnames);
    fSelectionGroup->addButton(fUi->FirstNamesRB, fiFirstNames);
    fSelectionGroup->addButton(fUi->DatesOfBirthRB, fiDatesOfBirth);
    fSelectionGroup->addButton(fUi->IndividualIDRB, fiIndividualID);
    fUi->SurnamesRB->setChecked(true);
    // idClicked comes from the user's clicks only, so checking a button in code neither stores the
    // setting nor refills the tree.
    connect(
        fSelectionGroup, &QButtonGroup::idClicked, this, [this](int id) { sortTypeChanged(id); });
    connect(fUi->SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { showHelpTopic(fHelpContext); });
}

TFindIndividualForm::~TFindIndividualForm() = default;

QTreeWidget *TFindIndividualForm::IndsTV() const
{
    return fUi->IndsTV;
}

QPushButton *TFindIndividualForm::SelectBtn() const
{
    return fUi->SelectBtn;
}

QButtonGroup *TFindIndividualForm::SelectionRG() const
{
    return fSelectionGroup;
}

QHBoxLayout *TFindIndividualForm::treesLayout() const
{
    return fUi->treesLayout;
}

QGroupBox *TFindIndividualForm::selectionBox() const
{
    return fUi->SelectionRG;
}

int TFindIndividualForm::sortType() const
{
    // checkedId is -1 while no button is checked; that counts as 0, the surnames.
    return std::max(fSelectionGroup->checkedId(), 0);
}

void TFindIndividualForm::selectSortType(int type)
{
    // A stored type without a button falls back to surnames.
    if (QAbstractButton *button = fSelectionGroup->button(type))
        button->setChecked(true);
    else
        fUi->SurnamesRB->setChecked(true);
}

void TFindIndividualForm::setPedigree(TPedigree *pedigree)
{
    // The pointer is used again at each refill, so the family has to outlive its use by this form.
    basePedigree = pedigree;
    fillTree(*fUi->IndsTV, sl, basePedigree, fiSurnames);
}

void TFindIndividualForm::FormShow()
{
    // The button has to be checked before the tree is filled, because sortType reads the radio
    // group.
    selectSortType(settings().DefFindIndType());
    selectedIndex = -1;
    fillTree(*fUi->IndsTV, sl, basePedigree, sortType());
}

void TFindIndividualForm::sortTypeChanged(int type)
{
    settings().setDefFindIndType(type);
    fillTree(*fUi->IndsTV, sl, basePedigree, type);
}

void TFindIndividualForm::SelectBtnClick()
{
    const QTreeWidgetItem *node = fUi->IndsTV->currentItem();
    if (!node) {
        showMessageDialog(QStringLiteral("Selection pedigree"),
                          QStringLiteral("No individual selected!"),
                          QString(),
                          cbOK,
                          0,
                          tiWarning);
        return;
    }
    // Top-level nodes and children both carry an individual's text, so either kind can be picked.
    selectedIndex = indexOfNode(node);
    done(mrYes);
}

void TFindIndividualForm::fillTree(QTreeWidget &tree,
                                   QStringList &entries,
                                   TPedigree *pedigree,
                                   int type)
{
    // Both are emptied before the family is checked, so a null family leaves no entries of an
    // earlier one.
    tree.clear();
    entries.clear();
    if (!pedigree)
        return;
    // n carries the current individual's index from one call to the next and goes into the entry
    // text.
    int n = -1;
    for (TSymbol *sym = pedigree->firstSymbol(n, true); sym;
         sym = pedigree->nextSymbol(n, n, true)) {
        // Without a date there is no year to group on.
        if (type == fiDatesOfBirth && sym->DOB().isNull())
            continue;
        entries.append(entryOf(*sym, n, type));
    }
    // Sorted as texts without regard to case or the user's locale, so the same family lists
    // the same way everywhere (a month 10 sorts before a month 2).
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    QTreeWidgetItem *node = nullptr;
    std::optional<QString> previousKey;
    for (const QString &entry : entries) {
        if (passedOver(entry, type))
            continue;
        const QString key = groupKey(entry, type);
        // Only the preceding key is compared, which works because sorting has put equal keys side
        // by side. "Berg, Anna", "Berg, Carl" and "Dahl, Eva" give the node "Berg, Anna" with the
        // child "Berg, Carl", then the node "Dahl, Eva".
        if (node && previousKey == key) {
            new QTreeWidgetItem(node, QStringList{entry});
        } else {
            node = new QTreeWidgetItem(&tree, QStringList{entry});
            previousKey = key;
        }
    }
}

int TFindIndividualForm::indexOfNode(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    const QString text = node->text(0);
    // The last brace is the one entryOf added; a name or id may hold braces of its own.
    const int open = text.lastIndexOf(QLatin1Char('{'));
    if (open < 0 || text.size() < 2)
        return -1;
    bool ok = false;
    // For "A {12}" the size is 6 and the brace is at 2, so two characters are taken from position
    // 3: "12". Text that is not a number gives -1.
    const int index = text.mid(open + 1, text.size() - open - 2).toInt(&ok);
    return ok ? index : -1;
}
