// The family-history XML readers on generated files of 5,000 relatives with two observations
// each, every ethnicity and diagnosis mapped already (the mappings made before the timing): a
// Surgeon General file and an HL7 file of the Surgeon General's kind (linked by relationship
// codes). Timed: the bytes parsed, the family built and linked in memory (goal: under 250 ms);
// and the whole import through the XML source, from getPedigree to its result, the family
// stored (goal into SQLite: under 1 s). Also a Surgeon General chain of 40,000 own mothers read
// and linked in memory (goal: under 1 s). Writing the files is not timed.

#include "TSourcesBench.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uHL7Family.h"
#include "sources/uSurgeonGeneral.h"
#include "sources/uXMLDocument.h"
#include "sources/uXMLInput.h"
#include "sources/uXMLValues.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

const char *const kEthnicity = "Bench ethnicity";
const char *const kDiagnoses[] = {"Bench diagnosis one", "Bench diagnosis two"};

/** Runs a statement on the benchmarks' pedigree database with the values bound. */
bool run(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(sourcesbench::gModule->PedigreeDBConnection.database());
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

int countOf(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(sourcesbench::gModule->PedigreeDBConnection.database());
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

/**
 * The ethnicity and the two diagnoses of the files, known to the database and mapped, so that
 * no match form is asked; false when they cannot be made.
 */
bool mapTheFilesTexts()
{
    bool made = true;
    if (countOf(QStringLiteral("SELECT COUNT(*) FROM DataLookUp WHERE InputValue = ?"),
                {QLatin1String(kEthnicity)})
        == 0)
        made = run(QStringLiteral("INSERT INTO DataLookUp VALUES (?, 1, ?, 'Ethnicities')"),
                   {QLatin1String(kEthnicity), QLatin1String(kEthnicity)});
    int id = 990001;
    for (const char *name : kDiagnoses) {
        if (countOf(QStringLiteral("SELECT COUNT(*) FROM Manifestations WHERE Name = ?"),
                    {QLatin1String(name)})
            == 0)
            made = made
                   && run(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, "
                                         "Colour) VALUES (?, ?, 255)"),
                          {id, QLatin1String(name)});
        ++id;
        if (countOf(QStringLiteral("SELECT COUNT(*) FROM DataLookUp WHERE InputValue = ?"),
                    {QLatin1String(name)})
            == 0)
            made = made
                   && run(QStringLiteral("INSERT INTO DataLookUp VALUES (?, 0, ?, 'Manifestations')"),
                          {QLatin1String(name), QLatin1String(name)});
    }
    return made;
}

QByteArray number(int n)
{
    return QByteArray::number(n);
}

/** Two observations with their ages, in the shape of the Surgeon General file or of HL7. */
QByteArray observations(bool hl7)
{
    QByteArray out;
    for (const char *name : kDiagnoses) {
        const QByteArray one = QByteArray("<clinicalObservation><code code=\"1\" codeSystemName="
                                          "\"SNOMED_CT\" displayName=\"")
                               + name
                               + "\"/><subject><dataEstimatedAge><value unit=\"year\">"
                                 "<low value=\"40\"/><high value=\"49\"/></value>"
                                 "</dataEstimatedAge></subject></clinicalObservation>";
        out += hl7 ? "<subjectOf2>" + one + "</subjectOf2>" : one;
    }
    return hl7 ? out : "<subjectOf2>" + out + "</subjectOf2>";
}

/**
 * A Surgeon General file of the relatives: parents, then brothers, sisters, sons and daughters
 * whose own parents name the first fifty relatives by id.
 */
QByteArray surgeonGeneralFile(int relatives)
{
    const char *codes[] = {"SIS", "BRO", "SON", "DAU", "AUNT", "UNCLE"};
    const QByteArray race = QByteArray("<raceCode displayName=\"") + kEthnicity + "\"/>";
    QByteArray xml = "<?xml version=\"1.0\"?><FamilyHistory><effectiveTime value=\"2012/03/15\"/>"
                     "<methodCode displayName=\"Surgeon General\"/><subject><patient>"
                     "<patientPerson classCode=\"P\"><name formatted=\"Bench Proband\"/>"
                     "<administrativeGenderCode code=\"248152002\"/>"
                     "<birthTime value=\"04/12/1965\"/>"
                     + race + observations(false);
    for (int k = 1; k <= relatives; ++k) {
        const char *code = k == 1 ? "NMTH" : k == 2 ? "NFTH" : codes[k % 6];
        xml += QByteArray("<relative><code code=\"") + code + "\"/><relationshipHolder>"
               + "<id extention=\"" + number(k) + "\"/><name formatted=\"Given" + number(k)
               + " Family" + number(k % 100) + "\"/><administrativeGenderCode code=\""
               + (k % 2 ? "248152002" : "248153007") + "\"/><birthTime value=\"01/02/1990\"/>"
               + race + observations(false);
        if (k > 50)
            xml += "<relative><code code=\"NMTH\"/><relationshipHolder><id extention=\""
                   + number(k % 25 + 1) + "\"/></relationshipHolder></relative>"
                   + "<relative><code code=\"NFTH\"/><relationshipHolder><id extention=\""
                   + number(k % 25 + 26) + "\"/></relationshipHolder></relative>";
        xml += "</relationshipHolder></relative>";
    }
    return xml + "</patientPerson></patient></subject></FamilyHistory>";
}

/**
 * A Surgeon General file whose relatives are a chain of own mothers, each relative's own mother
 * the relative before it in the file: the shape whose links a walk per link would take
 * quadratic time to check for circles.
 */
QByteArray ownMotherChainFile(int relatives)
{
    const QByteArray race = QByteArray("<raceCode displayName=\"") + kEthnicity + "\"/>";
    QByteArray xml = "<?xml version=\"1.0\"?><FamilyHistory><subject><patient>"
                     "<patientPerson classCode=\"P\"><name formatted=\"Chain Proband\"/>"
                     "<administrativeGenderCode code=\"248153007\"/>"
                     + race;
    for (int k = 1; k <= relatives; ++k) {
        xml += "<relative><code code=\"" + QByteArray(k == 1 ? "NMTH" : "AUNT")
               + "\"/><relationshipHolder><id extention=\"" + number(k)
               + "\"/><name formatted=\"Mother" + number(k)
               + " Chain\"/><administrativeGenderCode code=\"248153007\"/>" + race;
        if (k > 1)
            xml += "<relative><code code=\"NMTH\"/><relationshipHolder><id extention=\""
                   + number(k - 1) + "\"/></relationshipHolder></relative>";
        xml += "</relationshipHolder></relative>";
    }
    return xml + "</patientPerson></patient></subject></FamilyHistory>";
}

/**
 * An HL7 file of the Surgeon General's kind: both parents with their parents, then siblings,
 * aunts, uncles and children, linked by their codes.
 */
QByteArray hl7File(int relatives)
{
    const char *first[] = {"NMTH", "GRMTH", "GRFTH", "NFTH", "GRMTH", "GRFTH"};
    const char *codes[] = {"NSIS", "NBRO", "AUNT", "UNCLE", "DAU", "SON", "SIS", "BRO"};
    const QByteArray race = QByteArray("<raceCode displayName=\"") + kEthnicity + "\"/>";
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FamilyHistory><id root=\"H\"/>"
                     "<effectiveTime value=\"201203151200\"/><subject><patient><patientPerson>"
                     "<id extension=\"1\"/><name formatted=\"Bench Proband\"/>"
                     "<administrativeGenderCode code=\"F\"/><birthTime value=\"19650412\"/>"
                     + race;
    for (int k = 1; k <= relatives; ++k) {
        const char *code = k <= 6 ? first[k - 1] : codes[k % 8];
        xml += QByteArray("<relative><code code=\"") + code
               + "\"/><relationshipHolder><id extension=\"" + number(k)
               + "\"/><name formatted=\"Given" + number(k) + " Family" + number(k % 100)
               + "\"/><administrativeGenderCode code=\"" + (k % 2 ? "F" : "M") + "\"/>" + race
               + "</relationshipHolder>" + observations(true) + "</relative>";
    }
    return xml + "</patientPerson>" + observations(true)
           + "</patient></subject><methodCode displayName=\"Surgeon General\"/></FamilyHistory>";
}

using TTreeReader =
    std::function<QStringList(const xmlframe::TElement &, TPedigree &, xmlvalues::IFamilyValues &)>;

/** The file's bytes parsed and the family built and linked in memory, nothing stored. */
void timeReadToFamily(benchmark::State &state, const QByteArray &bytes, const TTreeReader &read)
{
    if (!mapTheFilesTexts()) {
        state.SkipWithError("cannot map the files' texts");
        return;
    }
    TPedigreeDataModule &module = *sourcesbench::gModule;
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    TFHInput input(module);
    input.openLookUp();
    xmlvalues::TFHInputValues values(input);
    int individuals = 0;
    for (auto _ : state) {
        xmlframe::TDocument document;
        QString error;
        TPedigree pedigree;
        if (!xmlframe::parseFamilyHistory(bytes, document, error)
            || !read(*document.root(), pedigree, values).isEmpty()) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        individuals = pedigree.numSymbols();
        benchmark::DoNotOptimize(individuals);
    }
    Manifestations().clearAll();
    state.counters["individuals"] = individuals;
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}

void BM_SurgeonGeneralReadToFamily(benchmark::State &state)
{
    timeReadToFamily(state, surgeonGeneralFile(int(state.range(0))), readSurgeonGeneralTree);
}
BENCHMARK(BM_SurgeonGeneralReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

// A chain of 40,000 own mothers, read and linked in memory (goal: under 1 s).
void BM_SurgeonGeneralOwnMotherChain(benchmark::State &state)
{
    timeReadToFamily(state, ownMotherChainFile(int(state.range(0))), readSurgeonGeneralTree);
}
BENCHMARK(BM_SurgeonGeneralOwnMotherChain)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_HL7FamilyReadToFamily(benchmark::State &state)
{
    timeReadToFamily(state, hl7File(int(state.range(0))), readHL7Tree);
}
BENCHMARK(BM_HL7FamilyReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

/** The file chosen and imported whole through the XML source with the code, the family stored. */
void timeImportStored(benchmark::State &state, const QByteArray &bytes, int code)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("family.xml"));
    {
        QFile out(file);
        if (!folder.isValid() || !out.open(QIODevice::WriteOnly)
            || out.write(bytes) != bytes.size() || !mapTheFilesTexts()) {
            state.SkipWithError("cannot write the file or map its texts");
            return;
        }
    }
    TPedigreeDataModule &module = *sourcesbench::gModule;
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    Manifestations().setDefColourList(module.PedigreeDiseaseTable);

    sourcesbench::TAnsweringPresenter answers(file);
    const TScopedInstance<TPresenter> answersInPlace(answers);
    QObject owner;
    TPedigreeDBSource database(&owner, &module);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TXMLSource source(&owner, &module, [&database] { return &database; });
    const int individuals = int(state.range(0)) + 1;
    int storedID = -1;
    sourcesbench::timeNewLoads(
        state,
        database,
        [&](TPedigree &pedigree, const TCheckDBPedigree &check) {
            const int result = sourcesbench::sourceLoad(source, code)(pedigree, check);
            storedID = pedigree.DBPedigreeID();
            return result == 0 && storedID < 0 ? -1 : result;
        },
        individuals,
        [] {
            Manifestations().clearAll();
            return true;
        });
    Manifestations().clearAll();
    const int stored =
        countOf(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ?"), {storedID});
    state.counters["stored"] = stored;
    if (!state.error_occurred() && stored != individuals)
        state.SkipWithError("the family was not stored whole");
}

void BM_SurgeonGeneralImportStored(benchmark::State &state)
{
    timeImportStored(state, surgeonGeneralFile(int(state.range(0))), 101);
}
BENCHMARK(BM_SurgeonGeneralImportStored)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_HL7FamilyImportStored(benchmark::State &state)
{
    timeImportStored(state, hl7File(int(state.range(0))), 111);
}
BENCHMARK(BM_HL7FamilyImportStored)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
