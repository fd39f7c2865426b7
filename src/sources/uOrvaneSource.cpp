#include "sources/uOrvaneSource.h"

#include "database/uPedigreeDB.h"
#include "database/uSqlDialect.h"
#include "database/uUnlistedTests.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uCipher.h"
#include "foundation/uDBErrors.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uAppendFromSource.h"
#include "sources/uGedcomReader.h"
#include "sources/uSourceChecks.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

using orvane::tellFailure;

constexpr int kNumberedGedcom = 417;
constexpr int kBatchFamily = 419;
constexpr int kLauncherGedcom = 421;
constexpr int kNumberedFamily = 425;
constexpr int kFolderOfFamilies = 439;
constexpr int kChosenGedcom = 458;
constexpr int kChosenFamily = 459;

const QString &kTitle = orvane::kLoadingTitle;

void tell(const QString &instruction,
          const QString &content = QString(),
          TCommonButtons buttons = cbOK,
          int icon = tiError)
{
    showMessageDialog(kTitle, instruction, content, buttons, 0, icon);
}

/** The message of a file the reader could not take. */
void tellOutcome(gedcom::TReadOutcome outcome, bool batch)
{
    const QString message = gedcom::outcomeMessage(outcome);
    if (batch)
        tellFailure(message, true);
    else if (outcome == gedcom::TReadOutcome::noHead)
        tell(QStringLiteral("This is not a valid GEDCOM file."), message);
    else
        tell(message);
}

/** What was skipped while reading: one message, or in a batch one line of the log. */
void tellReport(const gedcom::TReadReport &report, bool batch)
{
    if (!report.anythingSkipped())
        return;
    if (batch) {
        writeBatchLogLine(QStringLiteral("     ") + report.logLine());
        return;
    }
    // The lines that could not be taken: the first as it comes, the others in one box.
    if (!report.lineErrors.empty()) {
        const gedcom::TLineError &first = report.lineErrors.front();
        showMessageDialog(
            gedcom::TReadReport::title(), first.instruction, first.text, cbOK, 0, tiError);
    }
    if (report.lineErrorCount > 1) {
        QStringList lines;
        for (std::size_t i = 1; i < report.lineErrors.size(); ++i)
            lines << QStringLiteral("Line %1: %2 - %3")
                         .arg(report.lineErrors[i].line)
                         .arg(report.lineErrors[i].instruction, report.lineErrors[i].text);
        const int more = report.lineErrorCount - 1;
        if (more > lines.size())
            lines << QStringLiteral("... and %1 more.").arg(more - lines.size());
        showMessageDialog(gedcom::TReadReport::title(),
                          QStringLiteral("%1 further lines could not be read:").arg(more),
                          lines.join(QLatin1Char('\n')),
                          cbOK,
                          0,
                          tiWarning);
    }
    showMessageDialog(
        gedcom::TReadReport::title(), report.message(), QString(), cbOK, 0, tiInformation);
}

} // namespace

// ---- one read of a GEDCOM file ----

/**
 * The family read from the file's bytes, then stored: the row, the header's diseases, the
 * diagnoses, the added partners, the markers and the typings. A new family is stored in one
 * transaction; a family read for appending stores nothing: its individuals, their diseases and
 * the definitions of their markers are stored with the family they join.
 */
class TOrvaneSource::TRead
{
public:
    TRead(TOrvaneSource &source, TPedigree &pedigree, bool batch)
        : fSource(source)
        , fPedigree(pedigree)
        , fBatch(batch)
    {}

    /** 0 read (and stored), -1 not stored, -2 nothing in the file to read. */
    int run(const QByteArray &bytes, const QString &fileName);

private:
    void applyHeader(const QString &fileName);
    std::vector<int> addDiseases() const;
    void addMissingPartners();
    /**
     * Marker names that differ only in letter case or accents are one marker (named in the
     * check); an individual's second typing of one marker is left out, and named.
     */
    void mergeMarkerNames(sources::TStoreCheck &check);
    void addMarkersAndTypings(TPedigreeDBSource *db);
    /** Every id the failed store gave the family is forgotten with the rolled-back rows. */
    void forgetStored(TPedigreeDBSource &db, int diseasesBefore) const;

    TOrvaneSource &fSource;
    TPedigree &fPedigree;
    bool fBatch;
    gedcom::TGedcomExtras fExtras;
    gedcom::TReadReport fReport;
};

int TOrvaneSource::TRead::run(const QByteArray &bytes, const QString &fileName)
{
    const gedcom::TReadOutcome outcome = gedcom::readGedcom(bytes, fPedigree, fExtras, fReport);
    if (outcome != gedcom::TReadOutcome::read) {
        tellOutcome(outcome, fBatch);
        return -2;
    }
    tellReport(fReport, fBatch);
    applyHeader(fileName);
    // Mended and told before the family's transaction opens. The header's diseases and markers
    // reach their lists only within it, as each is stored when it is given: their texts are cut
    // here as the lists keep them, and told with the rest.
    sources::TStoreCheck check = sources::checkBeforeStoring(fPedigree, fSource.database());
    for (gedcom::THeaderDisease &disease : fExtras.diseases)
        sources::cutDiseaseName(disease.name, check);
    for (gedcom::TMarkerDefinition &marker : fExtras.markers)
        sources::cutMarkerTexts(marker.name, marker.chromosome, fSource.database(), check);
    // Names cut alike are merged too.
    mergeMarkerNames(check);
    sources::tellStoreCheck(check, kTitle);

    const bool appending = fSource.fAppending;
    TPedigreeDBSource *db = fSource.database();
    if (!db && !appending) {
        tellFailure(QStringLiteral("The pedigree database is not open."), fBatch);
        return -1;
    }
    // The tests of the results are settled before the transaction: a question waits on the user.
    // Those the user lets be added join the list inside it, with the family. An appended
    // family's are settled when the family it joins stores it.
    std::vector<TNamedTest> testsToAdd;
    if (!appending && !settleUnlistedTests(*db, fPedigree, kTitle, testsToAdd))
        return -1;
    const int diseasesBefore = Manifestations().numManifestations();
    std::optional<TWriteTransaction> transaction;
    if (!appending)
        transaction.emplace(*db);
    try {
        if (!appending
            && (!addUnlistedTests(*db, testsToAdd)
                || db->createPedigreeInDB(fPedigree, false, false, nullptr, false) != cpOK)) {
            // The routine has told why.
            transaction->rollback();
            forgetStored(*db, diseasesBefore);
            return -1;
        }
        const std::vector<int> keyIndex = addDiseases();
        gedcom::applyDiagnoses(fPedigree, fExtras, keyIndex);
        addMissingPartners();
        addMarkersAndTypings(appending ? nullptr : db);
        if (appending)
            return 0;
        // The whole family with its diagnoses, tests and typings; then the one commit.
        if (!db->savePedigree(fPedigree, false) || !transaction->commit()) {
            showDBErrors(db->pedigreeConnection()->connection());
            transaction->rollback();
            forgetStored(*db, diseasesBefore);
            return -1;
        }
        // The file's results come without the texts the drawing shows: they are read back as a
        // load reads them, so the family looks at once as it does when opened again. A failed
        // read has been reported; the rows are stored and show at the next opening.
        db->getTestResults(fPedigree, nullptr);
    } catch (const std::exception &error) {
        // A writer that failed has shown the database's report.
        if (transaction) {
            transaction->rollback();
            forgetStored(*db, diseasesBefore);
        }
        tellFailure(QStringLiteral("The family could not be stored: ")
                        + QString::fromLocal8Bit(error.what()),
                    fBatch);
        return -1;
    }
    return 0;
}

void TOrvaneSource::TRead::applyHeader(const QString &fileName)
{
    // The markers typed in the family are shown for the file's chromosome.
    if (fExtras.chromosomeSeen) {
        settings().setChromosomeOrSet(fExtras.chromosome);
        settings().setUsingChromosomeSet(false);
        fPedigree.loadCurrentMarkers();
    }
    for (const auto &[quarter, colour] : fExtras.quarterColours)
        if (quarter >= 1 && quarter <= 4)
            settings().setQColour(eQuarters(qUR + quarter - 1), TColor(colour));
    fPedigree.setPositionsSetOnInput(fExtras.positionsSet);
    if (!fExtras.familyNumber.isEmpty())
        fPedigree.setPedigreeNumber(fExtras.familyNumber);
    if (fPedigree.name().isEmpty())
        fPedigree.setName(fPedigree.PedigreeNumber());
    // A mailed file may carry the sender's number: the user says what it is here.
    if (fSource.fFileEncrypted)
        fPedigree.setPedigreeNumber(inputDialog(QStringLiteral("Pedigree number"),
                                                QStringLiteral("Change the pedigree number to -"),
                                                fPedigree.PedigreeNumber()));
    if (fPedigree.PedigreeNumber().isEmpty())
        fPedigree.setPedigreeNumber(QFileInfo(fileName).fileName());
}

std::vector<int> TOrvaneSource::TRead::addDiseases() const
{
    // Header disease k gets the key's index of its disease, found by name, never by its number:
    // an appended family's diagnoses never take the open family's diseases by their numbers.
    // A disease the installation knows is drawn in the installation's colour for it; a new one
    // takes the colour its "_COLOUR" line gives, or else the next colour of the table (-1), as
    // the other sources' new diseases do. The writer writes no colours, so without this every
    // disease of the program's own file would be drawn black.
    // A disease the key lists already (the family the file is appended to has it, or the file
    // names it twice) is that disease: a name the database would take for it (letter case,
    // accents, trailing blanks) is listed once, as it is stored once.
    TManifestations &key = Manifestations();
    std::vector<int> keyIndex;
    keyIndex.reserve(fExtras.diseases.size());
    for (const gedcom::THeaderDisease &disease : fExtras.diseases) {
        int at = -1;
        for (int i = 0; i < key.numManifestations() && at < 0; ++i)
            if (const TManifestation *listed = key.getManifestation(i);
                listed && listed->isVisible()
                && TSqlDialect::sameName(listed->description(), disease.name))
                at = i;
        if (at < 0) {
            at = key.numManifestations();
            key.addManifestation(disease.name,
                                 TColor(std::max(disease.colour, -1)),
                                 std::max(disease.pattern, 0),
                                 -1,
                                 QString());
        }
        keyIndex.push_back(at);
    }
    return keyIndex;
}

void TOrvaneSource::TRead::addMissingPartners()
{
    if (!settings().AddMissingParents())
        return;
    for (const gedcom::TMissingPartner &missing : fExtras.missingPartners)
        gedcom::addMissingPartner(fPedigree, missing);
}

void TOrvaneSource::TRead::mergeMarkerNames(sources::TStoreCheck &check)
{
    std::vector<QString *> names;
    for (gedcom::TMarkerDefinition &marker : fExtras.markers)
        names.push_back(&marker.name);
    sources::mergeMarkerNames(names, check);
    const int individuals = std::min(int(fExtras.typings.size()), fPedigree.numSymbols());
    for (int i = 0; i < individuals; ++i) {
        QSet<QString> typed;
        std::erase_if(fExtras.typings[std::size_t(i)], [&](const gedcom::TTypingLine &typing) {
            if (typing.marker < 1 || typing.marker > int(fExtras.markers.size()))
                return false;
            const QString &name = fExtras.markers[std::size_t(typing.marker - 1)].name;
            return sources::secondTyping(fPedigree, i, name, typed, check);
        });
    }
}

void TOrvaneSource::TRead::addMarkersAndTypings(TPedigreeDBSource *db)
{
    if (fExtras.markers.empty())
        return;
    const QString provenance = QStringLiteral("Pedigree ") + fPedigree.PedigreeNumber();
    std::vector<int> markerIDs;
    for (const gedcom::TMarkerDefinition &marker : fExtras.markers)
        markerIDs.push_back(db ? db->CreateMarkerRecord(marker.chromosome,
                                                        false,
                                                        marker.name,
                                                        QStringLiteral("0"),
                                                        QStringLiteral("0"),
                                                        provenance)
                               : -1);
    // The typings go with the individuals: the family's save writes them, and defines the
    // markers without an id (-1) first.
    const int individuals = std::min(int(fExtras.typings.size()), fPedigree.numSymbols());
    for (int i = 0; i < individuals; ++i) {
        TSymbol *sym = fPedigree.getSymbol(i);
        for (const gedcom::TTypingLine &typing : fExtras.typings[std::size_t(i)]) {
            if (typing.marker < 1 || typing.marker > int(fExtras.markers.size()))
                continue;
            const std::size_t m = std::size_t(typing.marker - 1);
            sym->Markers().AddMarker(fExtras.markers[m].name,
                                     fExtras.markers[m].chromosome,
                                     typing.allele1.toInt(),
                                     0,
                                     0,
                                     typing.allele2.toInt(),
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     markerIDs[m],
                                     false);
        }
    }
}

void TOrvaneSource::TRead::forgetStored(TPedigreeDBSource &db, int diseasesBefore) const
{
    for (int i = diseasesBefore; i < Manifestations().numManifestations(); ++i)
        if (TManifestation *disease = Manifestations().getManifestation(i))
            disease->setDBID(-1);
    fPedigree.ClearDBIDs(false);
    fPedigree.setDBPedigreeID(-1);
    db.IntPedigreeID = -1;
}

// ---- the source ----

TOrvaneSource::TOrvaneSource(QObject *owner,
                             TDatabaseSource database,
                             orvane::TWaitDialog waitDialog,
                             orvane::TOrvaneProgram::TTiming timing)
    : TPedigreeSources(owner)
    , fDatabase(std::move(database))
    , fProgram(std::move(waitDialog), timing)
{}

TOrvaneSource::~TOrvaneSource()
{
    for (const QPointer<QAction> &action : fActions)
        delete action.data();
}

TPedigreeDBSource *TOrvaneSource::database() const
{
    return fDatabase ? fDatabase() : nullptr;
}

bool TOrvaneSource::savePedigree(TPedigree &, bool)
{
    return false;
}

bool TOrvaneSource::actionsVersionNumber(int num)
{
    switch (num) {
    case kNumberedGedcom:
    case kBatchFamily:
    case kLauncherGedcom:
    case kNumberedFamily:
    case kFolderOfFamilies:
    case kChosenGedcom:
        return true;
    default:
        return false;
    }
}

void TOrvaneSource::closeConnections() {}

void TOrvaneSource::getMenuActions(TPedigree *pedigree,
                                   int &numMenuActions,
                                   QList<QAction *> &items)
{
    setBasePedigree(pedigree);
    // The menu is built again for each family; the actions made for the last one go.
    for (const QPointer<QAction> &action : fActions)
        delete action.data();
    fActions.clear();
    auto *fam = new QAction(QStringLiteral("Append from .fam FILE"), parent());
    QObject::connect(fam, &QAction::triggered, fam, [this] { AppendFamClick(); });
    auto *ged = new QAction(QStringLiteral("Append from GEDCOM"), parent());
    QObject::connect(ged, &QAction::triggered, ged, [this] { AppendGEDCOMClick(); });
    fActions = {fam, ged};
    items = {fam, ged};
    numMenuActions = 2;
}

void TOrvaneSource::AppendFamClick()
{
    appendFrom(kChosenFamily);
}

void TOrvaneSource::AppendGEDCOMClick()
{
    appendFrom(kChosenGedcom);
}

void TOrvaneSource::appendFrom(int inputType)
{
    sources::appendFromSource(*this, inputType);
}

int TOrvaneSource::getPedigree(int inputType,
                               TPedigree &pedigree,
                               QString &addPedInfo,
                               const TCheckDBPedigree &checkDBPed,
                               bool &manifestationBoxSet,
                               bool appending)
{
    // Every load stores what it reads: a user who may only read goes no further.
    if (sources::refuseReadOnlyUser(kTitle))
        return -2;
    const QString number = pedigree.PedigreeNumber();
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    if (!number.isEmpty())
        pedigree.setPedigreeNumber(number);
    fAppending = appending;
    manifestationBoxSet = false;
    fFileEncrypted = false;

    switch (inputType) {
    case kNumberedGedcom:
        return readGedcomFile(addPedInfo + number + QStringLiteral(".GED"), pedigree, false);
    case kLauncherGedcom: {
        const int result = readGedcomFile(addPedInfo, pedigree, false);
        return result == 0 ? 1 : result;
    }
    case kChosenGedcom: {
        TFileRequest request;
        request.kind = TFileRequest::Open;
        request.title = QStringLiteral("Locate the GEDCOM file (Encrypted or not)");
        // GEDCOM files come and go through one folder: the last one written or read.
        request.folder = fileDialogFolder(settings().GEDCOMDir());
        request.filter = QStringLiteral("GEDCOM files (Encrypted or not) (*.GED *.ged *.ebl "
                                        "*.EBL);;All files (*)");
        request.defaultSuffix = QStringLiteral("ged");
        const QString chosen = presenter().chooseFile(request);
        if (chosen.isEmpty())
            return -2;
        settings().setGEDCOMDir(folders::withSlash(QFileInfo(chosen).absolutePath()));
        return readGedcomFile(chosen, pedigree, false);
    }
    case kNumberedFamily:
    case kBatchFamily:
    case kChosenFamily: {
        const bool batch = inputType == kBatchFamily;
        QString familyFile = addPedInfo + number + QStringLiteral(".fam");
        if (inputType == kChosenFamily) {
            TFileRequest request;
            request.kind = TFileRequest::Open;
            request.title = QStringLiteral("Locate the Orvane .fam file");
            request.fileName = QStringLiteral("*.fam");
            request.filter = QStringLiteral("Orvane family files (*.fam *.FAM)");
            request.defaultSuffix = QStringLiteral("fam");
            familyFile = presenter().chooseFile(request);
            if (familyFile.isEmpty())
                return -1;
        }
        if (batch)
            pedigree.setIsPartOfBatch(true);
        const QString gedFile = folders::perUserDataFolder() + orvane::kExportFileName;
        if (!fProgram.exportFamily(familyFile, gedFile, batch))
            return -1;
        const int result = readGedcomFile(gedFile, pedigree, batch);
        return result == -2 ? -1 : result;
    }
    case kFolderOfFamilies:
        return fProgram.convertFolder(addPedInfo) ? -2 : -1;
    default:
        return -1;
    }
}

int TOrvaneSource::readGedcomFile(const QString &fileName, TPedigree &pedigree, bool batch)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        tell(QStringLiteral("GEDCOM file ") + fileName + QStringLiteral(" does not exist."),
             QString(),
             cbCancel);
        return -1;
    }
    // A file too large for the reader is refused before it is read into memory.
    if (info.size() > gedcom::kMaxFileSize) {
        tellOutcome(gedcom::TReadOutcome::tooLarge, batch);
        return -2;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        tellFailure(QStringLiteral("GEDCOM file ") + fileName
                        + QStringLiteral(" could not be read: ") + file.errorString(),
                    batch);
        return -1;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // An enciphered file is deciphered in memory only: its clear text is never written.
    if (info.suffix().compare(QLatin1String("ebl"), Qt::CaseInsensitive) == 0) {
        const QString key = settings().PassKey();
        if (key.isEmpty()) {
            tell(QStringLiteral("Cannot decrypt the file without the pass key!"),
                 QStringLiteral("Enter the key in the Encryption tab on the Attributes dialog"),
                 cbCancel);
            return -1;
        }
        std::optional<QByteArray> plain = cipher::decipherBytes(bytes, key);
        if (!plain) {
            tell(QStringLiteral("The file ") + info.fileName()
                     + QStringLiteral(" could not be deciphered with your pass key."),
                 QStringLiteral("It may be damaged, or enciphered with another key."),
                 cbCancel);
            return -1;
        }
        bytes = std::move(*plain);
        fFileEncrypted = true;
    }
    // The reader starts from an empty family: a read that fails leaves nothing half-filled.
    TRead read(*this, pedigree, batch);
    return read.run(bytes, fileName);
}
