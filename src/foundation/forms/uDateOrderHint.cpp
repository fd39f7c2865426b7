#include "foundation/forms/uDateOrderHint.h"

#include "foundation/uDateDisplay.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

/** The layout that holds the box as one of its own items, searched through nested layouts. */
QLayout *layoutHolding(QLayout *layout, const QWidget *box)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(box) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *found = layoutHolding(layout->itemAt(i)->layout(), box))
            return found;
    return nullptr;
}

// The label is shown and hidden with its box: forms that have no use for a date box hide it.
class TFollowBox : public QObject
{
public:
    TFollowBox(QWidget *box, QLabel *label)
        : QObject(label)
        , fLabel(label)
    {
        box->installEventFilter(this);
        label->setVisible(!box->isHidden());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent)
            fLabel->show();
        else if (event->type() == QEvent::HideToParent)
            fLabel->hide();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *fLabel;
};

} // namespace

QLabel *showDateOrderBeside(QWidget *box)
{
    QWidget *parent = box ? box->parentWidget() : nullptr;
    QLayout *holder = parent ? layoutHolding(parent->layout(), box) : nullptr;
    if (!holder)
        return nullptr;
    auto *label = new QLabel(typedDateOrder(), parent);
    label->setObjectName(box->objectName() + QStringLiteral("OrderLbl"));
    // A typed box reads ISO 8601 as well; a date picker takes its parts in its own order only.
    if (qobject_cast<QLineEdit *>(box) && processDateType() != dtEuropean)
        label->setToolTip(QStringLiteral("Dates may also be typed year first, as yyyy-mm-dd."));
    // The box and its label share the box's cell: a row of their own, in the same parent, so
    // that neither is reparented and the tab order stays as the form has it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (auto *grid = qobject_cast<QGridLayout *>(holder)) {
        int at = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(grid->indexOf(box), &at, &column, &rowSpan, &columnSpan);
        grid->removeWidget(box);
        row->addWidget(box, 1);
        row->addWidget(label);
        grid->addLayout(row, at, column, rowSpan, columnSpan);
    } else if (auto *form = qobject_cast<QFormLayout *>(holder)) {
        int at = 0;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getWidgetPosition(box, &at, &role);
        form->removeWidget(box);
        row->addWidget(box, 1);
        row->addWidget(label);
        form->setLayout(at, role, row);
    } else if (auto *line = qobject_cast<QBoxLayout *>(holder)) {
        const int at = line->indexOf(box);
        const int stretch = line->stretch(at);
        line->removeWidget(box);
        row->addWidget(box, 1);
        row->addWidget(label);
        line->insertLayout(at, row, stretch);
    } else {
        delete row;
        delete label;
        return nullptr;
    }
    new TFollowBox(box, label);
    return label;
}
