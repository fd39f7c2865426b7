/*
 * Lets the user pick a saved query, take a copy of it or delete it. Loading fills fQueries and
 * makes one list item per query, tied to it by its position in fQueries. The current item is
 * turned back into its query through that position, and the button states, OK and Delete all start
 * from there. The two containers must therefore be emptied and refilled together. A change between
 * own and all queries, and a deletion, both reload the whole list.
 */
#include "dataentry/forms/uLoadQueryForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "ui_uLoadQueryForm.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kHelpContext = 306;
// Holds the position of the query in fQueries, not its database ID.
constexpr int kQueryRole = Qt::UserRole;
constexpr int kDescriptionRole = Qt::UserRole + 1;

/** Draws an item as its name on the left with its description centred beneath. */
class TQueryItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The style paints the item from a copy without text, so selection and hover look native
        // and the name is not drawn a second time under the two lines below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect inner = option.rect.adjusted(4, 2, -4, -2);
        const int line = option.fontMetrics.height();
        const QRect nameRect(inner.left(), inner.top(), inner.width(), line);
        const QRect noteRect(inner.left(), inner.top() + line, inner.width(), line);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString note = index.data(kDescriptionRole).toString();
        painter->drawText(nameRect,
                          Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->drawText(noteRect,
                          Qt::AlignHCenter | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(note, Qt::ElideRight, noteRect.width()));
        painter->restore();
    }

    // Two text lines plus 4 pixels, matching the 2 pixels that paint leaves free above and below.
    // A font height of 16 gives 2 * 16 + 4 = 36.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize single = QStyledItemDelegate::sizeHint(option, index);
        return {single.width(), 2 * option.fontMetrics.height() + 4};
    }
};

} // namespace

TLoadQueryForm::TLoadQueryForm(TDataConnection &connection, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TLoadQueryForm>())
    , fConnection(connection)
{
    fUi->setupUi(this);
    fUi->QueryList->setItemDelegate(new TQueryItemDelegate(fUi->QueryList));
    // Set before the first load, which reads this button, and before toggled is connected, so the
    // list is filled only once here.
    fUi->OwnRB->setChecked(true);
    loadQueries();

    connect(fUi->QueryList, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // The signal comes when the button is switched on and when it is switched off, so this one
    // connection serves both directions.
    connect(fUi->OwnRB, &QRadioButton::toggled, this, [this](bool) { loadQueries(); });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

// Defined here because the header only forward-declares the Ui class, and fUi needs the complete
// type to delete it.
TLoadQueryForm::~TLoadQueryForm() = default;

QListWidget *TLoadQueryForm::queryList() const
{
    return fUi->QueryList;
}

void TLoadQueryForm::loadQueries()
{
    fUi->QueryList->clear();
    fQueries.clear();
    const userQueries::TListed listed =
        userQueries::list(fConnection, fUi->OwnRB->isChecked(), currentUser().userID());
    if (!listed.ok)
        showDBErrors(fConnection.connection());
    // Taken over even when the listing failed, so the form shows whatever was returned after the
    // error has been reported.
    fQueries = listed.queries;
    for (int i = 0; i < fQueries.size(); ++i) {
        const TUserQuery &query = fQueries[i];
        auto *item = new QListWidgetItem(query.name, fUi->QueryList);
        item->setData(kQueryRole, i);
        item->setData(kDescriptionRole, query.Description);
        item->setToolTip(query.QueryText);
    }
    // No query is chosen to begin with, so OK and Delete stay disabled until the user picks one.
    fUi->QueryList->setCurrentRow(-1);
    updateButtons();
    for (const QString &name : listed.badWidths)
        showMessageDialog(
            QStringLiteral("User Queries"),
            QStringLiteral("The report widths of the query \"%1\" are not all numbers.").arg(name),
            QStringLiteral("A width that is not a number is read as 95."),
            cbOK,
            0,
            tiWarning,
            this);
}

// The pointer leads into fQueries and holds only until the next loadQueries.
const TUserQuery *TLoadQueryForm::chosenQuery() const
{
    const QListWidgetItem *item = fUi->QueryList->currentItem();
    if (!item)
        return nullptr;
    const int i = item->data(kQueryRole).toInt();
    return i >= 0 && i < fQueries.size() ? &fQueries[i] : nullptr;
}

void TLoadQueryForm::updateButtons()
{
    const TUserQuery *chosen = chosenQuery();
    fUi->OKBtn->setEnabled(chosen != nullptr);
    // Everyone sees every user's queries, but only the owner or an administrator removes one.
    const ICurrentUser &user = currentUser();
    fUi->DeleteBtn->setEnabled(
        chosen != nullptr
        && (user.isAdministrator()
            || chosen->owner.compare(user.userID(), Qt::CaseInsensitive) == 0));
}

void TLoadQueryForm::OKBtnClick()
{
    const TUserQuery *chosen = chosenQuery();
    if (!chosen)
        return;
    // A copy, so the caller can read it whatever later happens to fQueries.
    userQuery = *chosen;
    accept();
}

void TLoadQueryForm::DeleteBtnClick()
{
    // The button's enabled state doubles as the permission to delete, so it is worked out afresh
    // before it is tested below.
    updateButtons();
    const TUserQuery *chosen = chosenQuery();
    if (!chosen || !fUi->DeleteBtn->isEnabled())
        return;
    // The data module reports a failure itself; the list shows what the table holds either way.
    if (TPedigreeDataModule *module = PedigreeDataModule())
        module->deleteUserQuery(QString::number(chosen->ID));
    // This empties fQueries, so `chosen` must not be used after it.
    loadQueries();
}
