#include "sources/uXMLInput.h"

#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uHL7Family.h"
#include "sources/uSourceChecks.h"
#include "sources/uSurgeonGeneral.h"
#include "sources/uXMLDocument.h"
#include "sources/uXMLValues.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

const QString kReadingTitle = QStringLiteral("XML pedigree input");
const QString kReadingProblem = QStringLiteral("There was a problem reading the xml file ");
const QString kFileTitle = QStringLiteral("Locate the XML family file");

constexpr int kSurgeonGeneralCode = 101;
constexpr int kHL7Code = 111;
constexpr int kGenericCode = 121;
constexpr int kBayesMendelCode = 161;

void tellReadingProblem(const QString &fileName, const QString &why)
{
    showMessageDialog(kReadingTitle, kReadingProblem + fileName, why, cbOK, 0, tiError);
}

/** The open-file dialog of a code; an empty title for a code the source does not read. */
TFileRequest fileRequest(int inputType)
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.defaultSuffix = QStringLiteral("xml");
    request.title = kFileTitle;
    const QString anyFile = QStringLiteral(";;All files (*.*)");
    switch (inputType) {
    case kSurgeonGeneralCode:
        request.filter = QStringLiteral("Surgeon General's XML family files (*.xml)") + anyFile;
        break;
    case kHL7Code:
        request.filter = QStringLiteral("HL7 XML family files (*.xml)") + anyFile;
        break;
    case kGenericCode:
        request.filter = QStringLiteral("XML family files (*.xml)") + anyFile;
        break;
    case kBayesMendelCode:
        request.filter = QStringLiteral("BayesMendel XML family files (*.xml)") + anyFile;
        request.title = QStringLiteral("Locate the BayesMendel XML family file");
        break;
    default:
        request.title.clear();
        break;
    }
    return request;
}

/**
 * What a reading gives the family, its individuals and the disease key in memory while the rows
 * are written: a reading whose writes were rolled back forgets it, so that nothing points at a
 * row that was never kept.
 */
class TStoredIds
{
public:
    TStoredIds(TPedigree &pedigree, const TXMLStore &store)
        : fPedigree(pedigree)
        , fStore(store)
        , fDiseasesBefore(Manifestations().numManifestations())
        , fEthnicitiesBefore(store.module ? store.module->ethnicities().size() : 0)
    {}

    void forget() const
    {
        if (fPedigree.DBPedigreeID() != -1)
            fStore.database->clearPedigreeLock(fPedigree.DBPedigreeID());
        fPedigree.ClearDBIDs(false);
        fPedigree.setDBPedigreeID(-1);
        fStore.database->IntPedigreeID = -1;
        for (int i = fDiseasesBefore; i < Manifestations().numManifestations(); ++i)
            if (TManifestation *disease = Manifestations().getManifestation(i))
                disease->setDBID(-1);
        // A match form that made an ethnicity added it to the module's list as well.
        if (fStore.module && fStore.module->ethnicities().size() != fEthnicitiesBefore)
            fStore.module->loadEthnicitiesTable();
    }

private:
    TPedigree &fPedigree;
    const TXMLStore &fStore;
    int fDiseasesBefore;
    std::size_t fEthnicitiesBefore;
};

} // namespace

IXMLFamilyReader::~IXMLFamilyReader() = default;

void TXMLFamilyReader::warnAfterImport(const QString &instruction, const QString &content)
{
    fWarnings.push_back({instruction, content});
}

int TXMLFamilyReader::readFamily(const QString &fileName,
                                 TPedigree &pedigree,
                                 const TXMLStore &store)
{
    fWarnings.clear();
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile())
        return -2;
    if (file.size() > xmlframe::kMaxFileSize) {
        tellReadingProblem(fileName,
                           QStringLiteral("The file is larger than %1 MB.")
                               .arg(xmlframe::kMaxFileSize / (1024 * 1024)));
        return -2;
    }
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        tellReadingProblem(fileName, in.errorString());
        return -2;
    }
    // One byte more than allowed shows a file that grew since its size was read.
    const QByteArray bytes = in.read(xmlframe::kMaxFileSize + 1);
    in.close();
    xmlframe::TDocument document;
    QString error;
    if (!xmlframe::parseFamilyHistory(bytes, document, error)) {
        tellReadingProblem(fileName, error);
        return -2;
    }
    if (!store.database || !store.module) {
        tellReadingProblem(fileName, QStringLiteral("The pedigree database is not open."));
        return -2;
    }
    const xmlframe::TElement &familyHistory = *document.root();
    // A document that is only its root names nobody: no family is made of it.
    if (!familyHistory.hasChildren()) {
        tellReadingProblem(fileName, QStringLiteral("This XML file holds no individuals."));
        return -2;
    }
    // Cancel leaves the number empty; the row's creation then asks for one.
    pedigree.setPedigreeNumber(
        inputDialog(promptTitle(),
                    QStringLiteral("Please assign a pedigree number for this family"),
                    suggestedNumber(familyHistory)));

    // The row and the family are one transaction: a reading that fails keeps neither.
    const TStoredIds stored(pedigree, store);
    TWriteTransaction transaction(*store.database);
    const auto rollBack = [&] {
        transaction.rollback();
        stored.forget();
    };
    sources::TStoreCheck check;
    try {
        // The number refused (none given, or taken and not changed): its own messages told.
        if (store.database->createPedigreeInDB(pedigree, false, false, nullptr, true) != cpOK) {
            rollBack();
            return -2;
        }
        TFHInput input(*store.module);
        input.openLookUp();
        readIndividuals(familyHistory, pedigree, input);
        const QSqlDatabase db = store.database->pedigreeConnection()->database();
        check = sources::checkBeforeStoring(pedigree, &db);
        sources::addMatchCuts(check, input.textsCut());
        // A save that fails has told its own message.
        if (!store.database->savePedigree(pedigree, false)) {
            rollBack();
            return -2;
        }
        if (!transaction.commit()) {
            showDBErrors(store.database->pedigreeConnection()->connection());
            rollBack();
            return -2;
        }
    } catch (const std::exception &failure) {
        rollBack();
        tellReadingProblem(fileName, QString::fromUtf8(failure.what()));
        return -2;
    }
    for (const TWarning &warning : fWarnings)
        showMessageDialog(promptTitle(), warning.instruction, warning.content, cbOK, 0, tiWarning);
    sources::tellStoreCheck(check, kReadingTitle);
    return 0;
}

TXMLSource::TXMLSource(QObject *owner,
                       TPedigreeDataModule *module,
                       TDatabaseSource database,
                       TReaderMaker readers)
    : TPedigreeSources(owner)
    , fModule(module)
    , fDatabase(std::move(database))
    , fReaders(std::move(readers))
{
    sourceName = QStringLiteral("TXMLSource");
}

int TXMLSource::getPedigree(int inputType,
                            TPedigree &pedigree,
                            QString &addPedInfo,
                            const TCheckDBPedigree &checkDBPed,
                            bool &manifestationBoxSet,
                            bool)
{
    // Every reading stores what it reads: a user who may only read goes no further.
    if (sources::refuseReadOnlyUser(kReadingTitle))
        return -2;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, false);
    inputRunType = inputType;
    setBasePedigree(&pedigree);
    XMLFileName.clear();

    const TFileRequest request = fileRequest(inputType);
    if (request.title.isEmpty())
        return -2;
    XMLFileName = presenter().chooseFile(request);
    if (inputType == kGenericCode) {
        // Nothing is read from a generic XML file; the user who chose one is told so, rather
        // than left waiting for a family.
        if (!XMLFileName.isEmpty())
            showMessageDialog(kReadingTitle,
                              QStringLiteral("No family is read from a generic XML file."),
                              XMLFileName,
                              cbOK,
                              0,
                              tiInformation);
        return -2;
    }

    std::unique_ptr<IXMLFamilyReader> reader = fReaders ? fReaders(inputType) : nullptr;
    if (!reader && inputType == kSurgeonGeneralCode)
        reader = std::make_unique<TSurgeonGeneralReader>();
    if (!reader)
        reader = std::make_unique<THL7FamilyReader>();
    const TXMLStore store{fModule, fDatabase ? fDatabase() : nullptr};
    return reader->readFamily(XMLFileName, pedigree, store);
}

bool TXMLSource::savePedigree(TPedigree &, bool)
{
    return false;
}

bool TXMLSource::actionsVersionNumber(int num)
{
    return num == kSurgeonGeneralCode || num == kHL7Code || num == kGenericCode
           || num == kBayesMendelCode;
}

void TXMLSource::closeConnections() {}
