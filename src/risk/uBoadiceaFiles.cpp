#include "risk/uBoadiceaFiles.h"

#include "foundation/uAnsi.h"
#include "foundation/uClock.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

const QString kBoadiceaPedigreeFile = QStringLiteral("OnlineBoadicea.ped");
const QString kBoadiceaReportFile = QStringLiteral("processing_report.htm");
const QString kBoadiceaResultsMarker = QStringLiteral("BOADICEA Computed results");
const QString kBoadiceaGeneticStatus = QStringLiteral("Genetic status");
const QString kBoadiceaPageTitle = QStringLiteral("BOADICEA risk estimation");

namespace {

// Positions of the tags in the records.
constexpr int kBreast = 0;
constexpr int kOvary = 1;
constexpr int kProstate = 2;
constexpr int kPancreas = 3;
constexpr int kDCIS = 4;

// The row entries of the ages at diagnosis.
constexpr std::size_t kFirstBreastEntry = 14;
constexpr std::size_t kSecondBreastEntry = 15;
constexpr std::size_t kDCISEntry = 19;

TAffectedRecs boadiceaRecords()
{
    TAffectedRecs records(16);
    for (std::size_t i = 0; i < kBoadiceaTags.size(); ++i)
        records[i].tag = kBoadiceaTags[i];
    return records;
}

/** A parent taking part in the check: present, not deleted and shown. */
const TSymbol *checkedParent(const TPedigree &pedigree, int index)
{
    const TSymbol *parent = index < 0 ? nullptr : pedigree.getSymbol(index);
    return parent && !parent->isDeleted() && parent->visible() ? parent : nullptr;
}

QString dcisSuffix(eDCISTreatments treatment)
{
    switch (treatment) {
    case dtIgnore:
        return QStringLiteral(" (ignored)");
    case dtAdd10:
        return QStringLiteral(" (DCIS \u2261 breast cancer at age + 10 years)");
    case dtAsBrCa:
        return QStringLiteral(" (DCIS \u2261 breast cancer)");
    }
    return QString();
}

bool refusedInFamilyID(char16_t c)
{
    return c == 32 || (c >= 34 && c <= 46) || (c >= 60 && c <= 63) || (c >= 91 && c <= 95)
           || (c >= 123 && c <= 126) || c == 163 || c == 172;
}

QString cleaned(QString text)
{
    lettersAndDigitsOnly(text);
    return text;
}

QString gtestCode(eBRCATests test)
{
    switch (test) {
    case btScreen:
        return QStringLiteral("S");
    case btMutation:
        return QStringLiteral("T");
    default:
        return QStringLiteral("0");
    }
}

QString mutationCode(eBRCATestResults result)
{
    switch (result) {
    case trNegative:
        return QStringLiteral("N");
    case trBRCA1Positive:
        return QStringLiteral("1");
    case trBRCA2Positive:
        return QStringLiteral("2");
    case trBothPositive:
        return QStringLiteral("3");
    default:
        return QStringLiteral("0");
    }
}

QString markerCode(eMrkrValues value)
{
    switch (value) {
    case mvPositive:
        return QStringLiteral("P");
    case mvNegative:
        return QStringLiteral("N");
    default:
        return QStringLiteral("0");
    }
}

QString ageText(int age)
{
    return age > 0 ? QString::number(age) : QStringLiteral("0");
}

/** Counts a DCIS as a breast cancer as the setting says, unless two breast cancers are known. */
void applyDCISTreatment(std::array<int, 50> &ints, eDCISTreatments treatment)
{
    if (treatment == dtIgnore || ints[kDCISEntry] <= 0 || ints[kSecondBreastEntry] > 0)
        return;
    const int age = ints[kDCISEntry] + (treatment == dtAdd10 ? 10 : 0);
    if (ints[kFirstBreastEntry] > 0) {
        ints[kSecondBreastEntry] = age;
        if (age < ints[kFirstBreastEntry])
            std::swap(ints[kFirstBreastEntry], ints[kSecondBreastEntry]);
    } else {
        ints[kFirstBreastEntry] = age;
    }
}

/** A supplied parent stays only when a kept row of the pedigree's own individuals names it. */
void dropChildlessAddedParents(TRiskPreparedFamily &family, int numSymbols)
{
    std::vector<TRiskOutputRec> &rows = family.RiskOutputRecs;
    for (std::size_t r = std::size_t(numSymbols); r < rows.size(); ++r) {
        const int id = rows[r].ints[0];
        if (id < 0)
            continue;
        const bool named =
            std::any_of(rows.begin(),
                        rows.begin() + std::min<std::ptrdiff_t>(numSymbols, rows.size()),
                        [id](const TRiskOutputRec &row) {
                            return row.ints[0] >= 0 && (row.ints[1] == id || row.ints[2] == id);
                        });
        if (!named)
            rows[r].ints[0] = -1;
    }
}

/** Inserts blanks before the 1-based position; past the end they are appended. */
void insertBlanks(QString &line, int position, int count)
{
    const qsizetype at = std::clamp<qsizetype>(position - 1, 0, line.size());
    line.insert(at, QString(count, QLatin1Char(' ')));
}

/** Blanks before the first "0" (at the start when there is none), then two at the start. */
void alignHeaderLine(QString &line, int blanks)
{
    const qsizetype zero = line.indexOf(QLatin1Char('0'));
    line.insert(zero < 0 ? 0 : zero, QString(blanks, QLatin1Char(' ')));
    line.insert(0, QStringLiteral("  "));
}

} // namespace

void applyBoadiceaTags(TRiskPreparedFamily &family)
{
    family.numDiseases = int(kBoadiceaTags.size());
    for (std::size_t i = 0; i < kBoadiceaTags.size(); ++i)
        family.affectedRecs[i].tag = kBoadiceaTags[i];
}

void boadiceaAffectionValues(const TSymbol *symbol, std::array<int, 50> &values)
{
    values[4] = 1;
    if (symbol == nullptr)
        return;
    TAffectedRecs records = boadiceaRecords();
    symbol->analysedManifestations(records, int(kBoadiceaTags.size()));
    const auto ageOf = [&records](int record, int entry) {
        const TAffectedRec &r = records[std::size_t(record)];
        return r.affected && r.timesAffected >= entry ? r.age[entry] : 0;
    };
    bool any = false;
    for (std::size_t i = 0; i < kBoadiceaTags.size(); ++i)
        any = any || records[i].affected;
    values[4] = any ? 2 : 1;
    values[14] = records[kBreast].affected ? records[kBreast].age[1] : 0;
    values[15] = ageOf(kBreast, 2);
    values[16] = records[kOvary].affected ? records[kOvary].age[1] : 0;
    values[17] = records[kProstate].affected ? records[kProstate].age[1] : 0;
    values[18] = records[kPancreas].affected ? records[kPancreas].age[1] : 0;
    values[19] = records[kDCIS].affected ? records[kDCIS].age[1] : 0;
}

bool parentsOlder(int age, const TSymbol *mother, const TSymbol *father)
{
    if (mother && mother->IndState() == Alive && mother->currentAge() > 0
        && mother->currentAge() < age)
        return false;
    if (father == nullptr)
        return true;
    return father->IndState() != Alive || father->currentAge() <= 0 || father->currentAge() >= age;
}

bool checkParentsAges(const TPedigree &pedigree)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (symbol == nullptr || symbol->isDeleted() || !symbol->visible())
            continue;
        const int age = symbol->currentAge();
        if (age <= 1)
            continue;
        if (!parentsOlder(age,
                          checkedParent(pedigree, symbol->MumID()),
                          checkedParent(pedigree, symbol->DadID()))) {
            showMessageDialog(QStringLiteral("Boadicea Online"),
                              QStringLiteral("Check living parents ages for ")
                                  + symbol->generalID(),
                              QStringLiteral("Boadicea will not run"),
                              cbOK,
                              0,
                              tiError);
            return false;
        }
    }
    return true;
}

QStringList boadiceaAffectedLines(const TPedigree &pedigree,
                                  int proband,
                                  eDCISTreatments dcisTreatment,
                                  std::vector<TAffectedRecs> &records)
{
    QStringList lines;
    records.assign(std::size_t(std::max(pedigree.numSymbols(), 0)), TAffectedRecs(16));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (symbol == nullptr || symbol->isDeleted() || i == proband)
            continue;
        TAffectedRecs &recs = records[std::size_t(i)];
        recs = boadiceaRecords();
        symbol->analysedManifestations(recs, int(kBoadiceaTags.size()));
        const auto addAffectedLine = [&](int disease, int n, const QString &label) {
            const TAffectedRec &r = recs[std::size_t(disease)];
            if (!r.affected || r.timesAffected < n)
                return;
            QString line = symbol->generalID() + QStringLiteral(" - ") + label
                           + QStringLiteral(" at ") + QString::number(r.age[n]);
            if (r.ageEstimated[n])
                line += QStringLiteral("(estimated)");
            if (disease == kDCIS)
                line += dcisSuffix(dcisTreatment);
            lines << line;
        };
        addAffectedLine(kBreast, 1, QStringLiteral("breast cancer"));
        addAffectedLine(kBreast, 2, QStringLiteral("breast cancer"));
        addAffectedLine(kOvary, 1, QStringLiteral("ovarian cancer"));
        addAffectedLine(kProstate, 1, QStringLiteral("prostate cancer"));
        addAffectedLine(kPancreas, 1, QStringLiteral("pancreatic cancer"));
        addAffectedLine(kDCIS, 1, QStringLiteral("DCIS"));
    }
    return lines;
}

QString boadiceaFamilyID(const QString &pedigreeNumber)
{
    QString id;
    for (const QChar c : pedigreeNumber) {
        if (!refusedInFamilyID(c.unicode()))
            id += c;
    }
    return id.isEmpty() ? QStringLiteral("F1") : id;
}

QString fieldValue(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("-1") ? QStringLiteral("0") : text;
}

void uniqueName(QString &name, QStringList &names)
{
    if (name.isEmpty())
        return;
    if (names.contains(name, Qt::CaseInsensitive)) {
        name.back() = QLatin1Char('0');
        while (names.contains(name, Qt::CaseInsensitive))
            name.back() = QChar(char16_t(name.back().unicode() + 1));
    }
    names << name;
}

bool isBoadiceaFormat2(const QString &address)
{
    return address.contains(QLatin1String("v3"), Qt::CaseSensitive);
}

QString boadiceaPedigreeText(const TPedigree &pedigree,
                             TRiskPreparedFamily &family,
                             const TBoadiceaFileOptions &options,
                             QStringList &names,
                             QString &analysisAgeStr)
{
    const int numSymbols = pedigree.numSymbols();
    dropChildlessAddedParents(family, numSymbols);

    static const QLatin1String kEnd("\r\n");
    QString text;
    text += options.format2 ? QStringLiteral("BOADICEA import pedigree file format 2.0")
                            : QStringLiteral("BOADICEA import pedigree file format 1.0");
    text += kEnd;
    text += QStringLiteral("FamID         Name         Target IndivID FathID MothID Sex Twin Dead "
                           "Age Yob    1BrCa 2BrCa OvCa ProCa PanCa Gtest Mutn Ashkn");
    if (options.format2)
        text += QStringLiteral(" ER   PR   HER2 CK14 CK56");
    text += kEnd;
    names.clear();
    const int target = family.prbndSym ? pedigree.indexOfSymbol(family.prbndSym) : -1;
    const QString familyID = boadiceaFamilyID(pedigree.PedigreeNumber());
    const int currentYear = clockCurrentYear();

    for (std::size_t r = 0; r < family.RiskOutputRecs.size(); ++r) {
        TRiskOutputRec &row = family.RiskOutputRecs[r];
        if (row.ints[0] < 0)
            continue;
        std::array<int, 50> &ints = row.ints;
        const bool own = int(r) < numSymbols;
        const TSymbol *symbol = own ? pedigree.getSymbol(ints[49]) : nullptr;

        QString name;
        if (symbol) {
            name = cleaned(symbol->FirstName());
            if (name.isEmpty())
                name = cleaned(symbol->PtNo());
            if (name.isEmpty())
                name = cleaned(symbol->generalID());
            name.truncate(8);
            uniqueName(name, names);
        } else {
            name = QString::number(r);
        }

        applyDCISTreatment(ints, options.dcisTreatment);

        // Age: the current age, at most 99; an unaffected target may be taken as 40.
        int age = 0;
        if (symbol)
            age = std::min(symbol->currentAge(), 99);
        const bool isTarget = ints[49] == target && target >= 0;
        if (isTarget
            && std::all_of(ints.begin() + 14, ints.begin() + 19, [](int a) { return a <= 0; })) {
            if (options.askAgeOf40 && options.askAgeOf40())
                age = 40;
            analysisAgeStr = ageText(age);
        }

        // Year of birth: never later than the current age allows, never before 1850.
        QString yob = QStringLiteral("0");
        if (symbol) {
            const TRezuzDate &dob = symbol->DOB();
            int year = dob.isNull() ? 0 : dob.toQDate().year();
            if (currentYear < age + year)
                year = currentYear - age;
            if (year >= 1 && year <= 1849)
                year = 1850;
            yob = QString::number(year);
        }

        // Ages at diagnosis: none above the current age.
        std::array<int, 5> diagnosed{};
        for (std::size_t k = 0; k < diagnosed.size(); ++k) {
            const int at = std::max(ints[kFirstBreastEntry + k], 0);
            if (age < at) {
                if (age > 0)
                    showMessageDialog(
                        QStringLiteral("Boadicea output"),
                        QStringLiteral("Individual ") + name + QStringLiteral(" has an age at ")
                            + QStringLiteral("diagnosis greater than their current age."),
                        QStringLiteral("Their current age has been set to the age at diagnosis. "
                                       "This may cause problems with their year of birth."),
                        cbOK,
                        0,
                        tiInformation);
                age = at;
            }
            diagnosed[k] = at;
        }
        if (diagnosed[1] > 0 && diagnosed[0] > diagnosed[1])
            std::swap(diagnosed[0], diagnosed[1]);

        const int latest = *std::max_element(diagnosed.begin(), diagnosed.end());
        // Without a date of birth the year is estimated from the latest diagnosis, but never so
        // late that it contradicts the age written beside it: the page refuses such a row.
        if (latest > 0 && yob == QLatin1String("0")) {
            int year = currentYear - latest - 5;
            if (currentYear < age + year)
                year = currentYear - age;
            yob = QString::number(year);
        }

        const TRiskInfoRec *info = symbol ? &symbol->RiskInfoRec() : nullptr;
        const auto fromInfo = [info](const std::function<QString(const TRiskInfoRec &)> &code) {
            return info ? code(*info) : QStringLiteral("0");
        };
        const bool ashkenazi =
            symbol && options.isAshkenazi && options.isAshkenazi(symbol->Ethnicity());

        QString line =
            familyID.leftJustified(12) + QStringLiteral("  ") + name.leftJustified(12)
            + QLatin1Char(' ') + (isTarget ? QStringLiteral("1") : QStringLiteral("0"))
            + QStringLiteral("      ") + fieldValue(QString::number(ints[0] + 1)).leftJustified(4)
            + QStringLiteral("    ")
            + fieldValue(QString::number(ints[1] < 0 ? -1 : ints[1] + 1)).leftJustified(4)
            + QStringLiteral("   ")
            + fieldValue(QString::number(ints[2] < 0 ? -1 : ints[2] + 1)).leftJustified(4)
            + QStringLiteral("   ")
            + fieldValue(ints[3] == 1 ? QStringLiteral("M") : QStringLiteral("F"))
            + QStringLiteral("   ") + fieldValue(QString::number(ints[6] > 0 ? ints[6] : -1))
            + QStringLiteral("    ")
            + (symbol && symbol->IndState() != Alive ? QStringLiteral("1") : QStringLiteral("0"))
            + QStringLiteral("    ") + fieldValue(QString::number(age)).rightJustified(2)
            + QStringLiteral("  ") + fieldValue(yob).rightJustified(4) + QStringLiteral("   ");
        for (std::size_t k = 0; k < diagnosed.size(); ++k) {
            static constexpr const char *kGaps[] = {"    ", "    ", "   ", "    ", "    "};
            line += ageText(diagnosed[k]).leftJustified(2) + QLatin1String(kGaps[k]);
        }
        line +=
            fromInfo([](const TRiskInfoRec &i) { return gtestCode(i.BoadiceaTest()); })
            + QStringLiteral("     ")
            + fromInfo([](const TRiskInfoRec &i) { return mutationCode(i.BoadiceaTestResult()); })
            + QStringLiteral("    ") + (ashkenazi ? QStringLiteral("1") : QStringLiteral("0"));
        if (options.format2) {
            for (const auto reader : {&TRiskInfoRec::ER,
                                      &TRiskInfoRec::PR,
                                      &TRiskInfoRec::HER2,
                                      &TRiskInfoRec::CK14,
                                      &TRiskInfoRec::CK56})
                line +=
                    (reader == &TRiskInfoRec::ER ? QStringLiteral("     ") : QStringLiteral("    "))
                    + fromInfo(
                        [reader](const TRiskInfoRec &i) { return markerCode((i.*reader)()); });
        }
        text += line + kEnd;
    }
    return text;
}

bool writeBoadiceaPedigreeFile(const QString &fileName, const QString &text)
{
    bool written = false;
    {
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray bytes = toWindows1252(text);
            written = file.write(bytes) == bytes.size() && file.commit();
        }
    }
    const QString report =
        QFileInfo(fileName).absolutePath() + QLatin1Char('/') + kBoadiceaReportFile;
    if (QFile::exists(report))
        QFile::remove(report);
    return written;
}

QStringList textLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

TBoadiceaResults realignBoadiceaResults(const QString &text)
{
    TBoadiceaResults results;
    if (!text.contains(kBoadiceaResultsMarker))
        return results;
    results.outcome = TBoadiceaPaste::noGeneticStatus;
    QStringList all = textLines(text);
    const auto status = std::find_if(all.begin(), all.end(), [](const QString &line) {
        return line.contains(kBoadiceaGeneticStatus);
    });
    if (status == all.end())
        return results;
    results.outcome = TBoadiceaPaste::read;
    QStringList lines = all.mid(status - all.begin());

    // Lines and positions below count as the page's columns do: lines from 0, characters
    // from 1.
    if (lines.size() > 1)
        alignHeaderLine(lines[1], 5);
    for (int i : {2, 3})
        if (lines.size() > i)
            alignHeaderLine(lines[i], 11);
    if (lines.size() > 6)
        lines.removeAt(6);
    if (lines.size() > 5)
        lines.removeAt(5);
    lines.insert(std::min<qsizetype>(7, lines.size()), QStringLiteral("  "));
    if (lines.size() > 3)
        results.lastRealigned = lines[3];
    qsizetype end = lines.size();
    for (qsizetype i = 9; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (line.trimmed().isEmpty()) {
            end = i;
            break;
        }
        insertBlanks(line, 10, 8);
        insertBlanks(line, 3, 7);
        insertBlanks(line, 1, 2);
        results.lastRealigned = line;
    }
    if (end < lines.size())
        lines.erase(lines.begin() + end, lines.end());
    results.lines = lines;
    return results;
}

QStringList boadiceaHeadingLines(const TBoadiceaHeading &heading)
{
    QStringList lines;
    lines << QStringLiteral("Online Boadicea BrCa calculations") << QString() << heading.sourceLine
          << QString() << QStringLiteral("Family number ") + heading.pedigreeNumber << QString()
          << QStringLiteral("  Calculations for ") + heading.firstName + QLatin1Char(' ')
                 + heading.lastName + QStringLiteral(" [") + QString::number(heading.probandIndex)
                 + QLatin1Char(']')
          << QStringLiteral("                    at age ") + heading.analysisAge << QString()
          << QStringLiteral("Affected individuals :-");
    for (const QString &line : heading.affected)
        lines << QStringLiteral("      ") + line;
    lines << QString();
    return lines;
}
