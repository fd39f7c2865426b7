#include "sources/uQuestionnaire.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "sources/uFamilyQuestionnaire.h"
#include "sources/uSourceChecks.h"
#include "sources/uTemplateChoice.h"

#include <memory>
#include <utility>

namespace {

constexpr int kNewFamily = 201;
constexpr int kNewRezuzFamily = 214;
constexpr int kFromTemplate = 34990;
constexpr int kTemplateChosen = 6;
const QString kInfoSeparator = QStringLiteral("/|\\");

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

std::unique_ptr<TRezuzDate> dateOf(const QString &text)
{
    auto date = std::make_unique<TRezuzDate>();
    date->setAsString(text);
    return date;
}

std::unique_ptr<TRezuzDate> today()
{
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(clockToday());
    return date;
}

// The family's author is the user's name wherever the number comes from, as the base
// preparation writes it.
void startFamily(TPedigree &pedigree, const QString &number)
{
    pedigree.setPedigreeNumber(number);
    pedigree.setCreatedBy(currentUser().Name());
    pedigree.setDateCreated(today());
}

// Both questions are put in one kind of dialog, so each sets every text and its input kind
// itself: the second family of a session must not see the name question's texts on its date.
QString askTakenDate()
{
    const QString preset = today()->AsString();
    TInputRequest request;
    request.kind = TInputRequest::Date;
    request.dateFormat = shortDateFormat();
    request.title = QStringLiteral("Pedigree information date");
    request.instruction = QStringLiteral("Please enter the date the information about the "
                                         "pedigree was collected.");
    request.content = QStringLiteral("This is not necessarily the date you obtained it.");
    request.footer = QStringLiteral("Date information collected.");
    request.initialText = preset;
    return presenter().input(request).value_or(preset);
}

QString askName(const QString &number)
{
    TInputRequest request;
    request.kind = TInputRequest::Text;
    request.title = QStringLiteral("Pedigree name");
    request.instruction = QStringLiteral("Please enter the pedigree name.");
    request.content = QStringLiteral("If this differs from the number.");
    request.footer = QStringLiteral("Pedigree details");
    request.initialText = number;
    const std::optional<QString> name = presenter().input(request);
    return name && !name->trimmed().isEmpty() ? name->trimmed() : number;
}

/**
 * Forgets the ids a store gave the family in memory when the store was rolled back, so that
 * nothing points at a row that was never kept.
 */
void forgetNewRows(TPedigree &pedigree, TPedigreeDBSource &database)
{
    if (pedigree.DBPedigreeID() != -1)
        database.clearPedigreeLock(pedigree.DBPedigreeID());
    pedigree.ClearDBIDs(false);
    database.IntPedigreeID = -1;
}

} // namespace

TQuestionnaireSource::TQuestionnaireSource(QObject *owner,
                                           TPedigreeDataModule *module,
                                           TDatabaseSource database)
    : TPedigreeSources(owner)
    , fModule(module)
    , fDatabase(std::move(database))
{
    sourceName = QStringLiteral("TQuestionnaireSource");
}

int TQuestionnaireSource::getPedigree(int inputType,
                                      TPedigree &pedigree,
                                      QString &addPedInfo,
                                      const TCheckDBPedigree &checkDBPed,
                                      bool &manifestationBoxSet,
                                      bool appending)
{
    manifestationBoxSet = false;
    // A new family is stored at once: a user who may only read goes no further.
    if (sources::refuseReadOnlyUser(QStringLiteral("Pedigree Number Form")))
        return -2;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    if (!fModule
        || !fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                         QStringLiteral("PedigreeDB")))
        return -1;
    TPedigreeDBSource *database = fDatabase ? fDatabase() : nullptr;
    if (!database || !database->pedigreeConnection())
        return -1;

    const TTemplateChoice choice = templateForm().choose(*database, proposedNumber(*database));
    const QString number = choice.pedNum.trimmed();
    addPedInfo = number + kInfoSeparator + choice.templateName;
    if (choice.modalResult == kTemplateChosen)
        return kFromTemplate;
    if (choice.modalResult != mrOk || number.isEmpty())
        return -2;

    startFamily(pedigree, number);
    pedigree.setDatePedigreeTaken(dateOf(askTakenDate()));
    pedigree.setName(askName(number));

    if (!numberIsSettled(*database, pedigree))
        return -2;
    if (!choice.useQ)
        return store(*database, pedigree, false) ? 0 : -2;

    setBasePedigree(&pedigree);
    // Without the library's forms nobody can take the family: as if the user cancelled.
    IFamilyQuestionnaire *questionnaire = familyQuestionnaire();
    if (!questionnaire || questionnaire->showFor(pedigree, inputType) != mrOk)
        return -2;
    return store(*database, pedigree, true) ? 0 : -1;
}

bool TQuestionnaireSource::numberIsSettled(TPedigreeDBSource &database, TPedigree &pedigree)
{
    TDataConnection &connection = *database.pedigreeConnection();
    for (;;) {
        TStatementResult found = connection.run(
            QStringLiteral("SELECT * FROM Pedigrees WHERE Pedigrees.UserPedigreeID = :param0;"),
            {pedigree.PedigreeNumber()},
            eStatementUse::suForwardOnly);
        if (!found.ok()) {
            // The number cannot be checked: another one is asked for, as after "No".
            showDBErrors(connection.connection());
        } else {
            if (!found.query.next())
                return true;
            if (showMessageDialog(QStringLiteral("Setting pedigree from questionnaire"),
                                  QStringLiteral("This pedigree already exists within the "
                                                 "pedigree database."),
                                  QStringLiteral("Do you want to continue anyway?"),
                                  cbYes | cbNo,
                                  0,
                                  tiWarning)
                == mrYes)
                return true;
        }
        const QString number = inputDialog(QStringLiteral("New pedigree number"),
                                           QStringLiteral("Please enter pedigree number"),
                                           QString())
                                   .trimmed();
        if (number.isEmpty())
            return false;
        startFamily(pedigree, number);
        pedigree.setDatePedigreeTaken(
            dateOf(inputDialog(QStringLiteral("New pedigree"),
                               QStringLiteral("On what date was the pedigree information "
                                              "collected?"),
                               pedigree.DatePedigreeTaken().AsString())));
    }
}

bool TQuestionnaireSource::store(TPedigreeDBSource &database,
                                 TPedigree &pedigree,
                                 bool withIndividuals)
{
    const sources::TStoreCheck check = sources::checkBeforeStoring(pedigree, &database);
    TWriteTransaction transaction(database);
    try {
        // A number taken since it was checked may be replaced in the question the store asks.
        if (database.createPedigreeInDB(pedigree, false, false, nullptr, true) == cpOK
            && (!withIndividuals || database.savePedigree(pedigree, false))) {
            if (transaction.commit()) {
                sources::tellStoreCheck(check, QStringLiteral("New pedigree"));
                return true;
            }
            showDBErrors(database.pedigreeConnection()->connection());
        }
    } catch (const TDatabaseError &) {
        // Told where it was raised; nothing of the family is kept.
    }
    transaction.rollback();
    forgetNewRows(pedigree, database);
    return false;
}

bool TQuestionnaireSource::actionsVersionNumber(int num)
{
    return num == kNewFamily || num == kNewRezuzFamily;
}

void TQuestionnaireSource::closeConnections() {}
