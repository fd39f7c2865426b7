/*
 * Turns the number and name boxes into a version-3 find statement and leaves running, listing,
 * sorting and choosing to the shared outside dialog. The constructor tells that base which history
 * list to offer and which field holds the family number, and findOrvane3Family wraps one modal
 * showing.
 */
#include "sources/forms/uFindOrvane3Form.h"

#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "sources/uOrvane3Rows.h"

namespace {

constexpr int kHelpTopic = 1500;

} // namespace

TFindOrvane3Form::TFindOrvane3Form(TDataConnection &DBConnection, QWidget *parent)
    // The number and the two names remain: the version-3 search has no birth date.
    : TFindOutsidePedigreeForm(DBConnection,
                               QStringLiteral("Orvane3Number"),
                               QStringLiteral("UPedID"),
                               {"DOBEB", "DOBLbl"},
                               parent)
{
    setWindowTitle(QStringLiteral("Find a Orvane3 pedigree"));
}

TFindOrvane3Form::~TFindOrvane3Form() = default;

void TFindOrvane3Form::FindBtnClick()
{
    orvane3::TFindCriteria criteria;
    criteria.pedigreeNumber = boxText("PedNumCB");
    criteria.surname = boxText("NameEB");
    criteria.forename = boxText("ForenameEB");
    search(orvane3::findStatement(criteria));
}

QList<QPair<QString, int>> TFindOrvane3Form::columnTitles(int columns) const
{
    // Cut to the number of columns in the result, because the base sets a width for each entry
    // returned.
    return orvane3::findColumns().mid(0, columns);
}

void TFindOrvane3Form::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}

QString findOrvane3Family(QObject *owner, TDataConnection &connection)
{
    TFindOrvane3Form form(connection, qobject_cast<QWidget *>(owner));
    // Cancelling gives an empty string; an accepted number is not empty, since the base's OK
    // cancels without one.
    return form.showFind() == mrOk ? form.pedigreeNumber : QString();
}
