/*
 * Gathers the search boxes into criteria, builds the Rezuz find statement from them and hands it
 * to the shared outside dialog, which runs it and lists the rows. findRezuzFamily wraps one modal
 * showing and gives an empty string on cancel.
 */
#include "sources/forms/uFindRezuzPedigree.h"

#include "foundation/uClock.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"

#include <QDateEdit>
#include <QSpinBox>

namespace {

constexpr int kHelpTopic = 1200;

} // namespace

TFindRezuzPedigreeForm::TFindRezuzPedigreeForm(TDataConnection &data, QWidget *parent)
    : TFindOutsidePedigreeForm(
        data, QStringLiteral("RezuzNumber"), QStringLiteral("PedNo"), {}, parent)
{
    setWindowTitle(QStringLiteral("Find Rezuz Pedigree Form"));
}

TFindRezuzPedigreeForm::~TFindRezuzPedigreeForm() = default;

void TFindRezuzPedigreeForm::FindBtnClick()
{
    TRezuzFindCriteria criteria;
    criteria.pedigreeNumber = boxText("PedNumCB");
    criteria.surname = boxText("NameEB");
    criteria.forename = boxText("ForenameEB");
    if (auto *born = findChild<QDateEdit *>(QStringLiteral("DOBEB")))
        criteria.birthDate = born->date();
    // The base constructor hides this box, but findChild still finds it, so its value goes into
    // the search though the user cannot change it here.
    if (auto *tolerance = findChild<QSpinBox *>(QStringLiteral("toleranceSE")))
        criteria.tolerance = tolerance->value();
    // Passed in with the criteria, so the statement is built against the application's clock.
    criteria.today = clockToday();
    search(rezuzFindStatement(criteria));
}

QList<QPair<QString, int>> TFindRezuzPedigreeForm::columnTitles(int columns) const
{
    return rezuzFindColumns(columns);
}

void TFindRezuzPedigreeForm::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}

QString findRezuzFamily(QObject *owner, TDataConnection &data)
{
    TFindRezuzPedigreeForm form(data, qobject_cast<QWidget *>(owner));
    return form.showFind() == mrOk ? form.pedigreeNumber : QString();
}
