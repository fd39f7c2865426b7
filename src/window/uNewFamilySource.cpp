#include "window/uNewFamilySource.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"

#include <utility>

namespace {

// The next free number, or nothing when the database cannot say. The database answers
// "Please enter a number" when the next number is taken; that text is shown for the user to
// type over, as the number box shows it.
QString proposedNumber(TPedigreeDBSource &database)
{
    if (!settings().suggestPedID())
        return QString();
    try {
        return database.getNextCaseNumberFromDB();
    } catch (const TDatabaseError &) {
        return QString();
    }
}

} // namespace

TNewFamilySource::TNewFamilySource(QObject *owner, TDatabaseSource database)
    : TPedigreeSources(owner)
    , fDatabase(std::move(database))
{
    // The source stands in the questionnaire source's place in the window's list.
    sourceName = QStringLiteral("TQuestionnaireSource");
}

int TNewFamilySource::getPedigree(int inputType,
                                  TPedigree &pedigree,
                                  QString &addPedInfo,
                                  const TCheckDBPedigree &checkDBPed,
                                  bool &manifestationBoxSet,
                                  bool appending)
{
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    manifestationBoxSet = false;
    TPedigreeDBSource *database = fDatabase ? fDatabase() : nullptr;
    if (!database || !database->checkPedigreeConnection(false))
        return -1;

    TInputRequest numberRequest;
    numberRequest.title = QStringLiteral("Pedigree Number Form");
    numberRequest.instruction = QStringLiteral("Enter pedigree number:");
    numberRequest.initialText = proposedNumber(*database);
    const std::optional<QString> number = presenter().input(numberRequest);
    if (!number || number->trimmed().isEmpty())
        return -2;
    pedigree.setPedigreeNumber(number->trimmed());

    TInputRequest nameRequest;
    nameRequest.title = QStringLiteral("Pedigree name");
    nameRequest.instruction = QStringLiteral("Please enter the pedigree name.");
    nameRequest.initialText = pedigree.PedigreeNumber();
    nameRequest.footer = QStringLiteral("Pedigree details");
    const std::optional<QString> name = presenter().input(nameRequest);
    pedigree.setName(name && !name->trimmed().isEmpty() ? name->trimmed()
                                                        : pedigree.PedigreeNumber());

    // A number taken in the meantime may be replaced in the question the store asks.
    try {
        return database->createPedigreeInDB(pedigree, false, false, nullptr, true) == cpOK ? 0 : -2;
    } catch (const TDatabaseError &) {
        return -2;
    }
}

bool TNewFamilySource::actionsVersionNumber(int num)
{
    return num == 201 || num == 214;
}
