#include "sources/uGedcomWriter.h"

#include "admin/uUserDetails.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAnsi.h"
#include "foundation/uClock.h"
#include "foundation/uDBCommand.h"
#include "foundation/uMessageDialog.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uStructuredPedigree.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace gedcom {
namespace {

constexpr int kNoDisease = -1;

/** The text's lines, split at CR LF, CR or LF. */
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines += text.mid(start, i - start);
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    lines += text.mid(start);
    return lines;
}

/**
 * A free text as one value: "@" is doubled, since GEDCOM reads "@@" as one, and a line break
 * inside it becomes a blank, since it would end the line and leave the rest as a broken one.
 */
QString escaped(QString text)
{
    if (text.contains(u'@'))
        text.replace(QStringLiteral("@"), QStringLiteral("@@"));
    if (text.contains(u'\r') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
    }
    return text;
}

/** The lines of the file as text, encoded to Windows-1252 once at the end. */
class TLines
{
public:
    TLines() { fText.reserve(1 << 16); }

    /** Level, tag and, when there is one, a blank and the value. */
    void add(int level, const char *tag, const QString &value = QString())
    {
        fText += QString::number(level);
        fText += u' ';
        fText += QLatin1StringView(tag);
        if (!value.isEmpty()) {
            fText += u' ';
            fText += value;
        }
        fText += QLatin1StringView("\r\n");
    }
    void add(int level, const char *tag, int value) { add(level, tag, QString::number(value)); }

    /** A record's first line: "0 @I12@ INDI". */
    void record(char kind, int number, const char *tag)
    {
        fText += QLatin1StringView("0 @");
        fText += QLatin1Char(kind);
        fText += QString::number(number);
        fText += QLatin1StringView("@ ");
        fText += QLatin1StringView(tag);
        fText += QLatin1StringView("\r\n");
    }

    /** A pointer value: "@I12@". */
    static QString pointer(int number) { return QStringLiteral("@I%1@").arg(number); }

    /** A text of several lines: the first under its tag, each further one as "CONT". */
    void addText(int level, const char *tag, const QStringList &lines)
    {
        bool first = true;
        for (const QString &entry : lines) {
            for (const QString &line : splitLines(entry)) {
                add(first ? level : level + 1, first ? tag : "CONT", escaped(line));
                first = false;
            }
        }
    }

    QString &text() { return fText; }

private:
    QString fText;
};

/** A date "as set" by the dialect: known and not cleared. */
bool isSet(const TRezuzDate &date)
{
    return !rezuzDateToGedcom(date).isEmpty();
}

/** A family date as a full date ("5 Mar 2012"); empty when not set. */
QString fullDate(const TRezuzDate &date)
{
    return isSet(date) ? dateToGedcom(date.toQDate()) : QString();
}

/** A date-time value of a test as a full date; 0 is no date, and gives an empty value. */
QString testDate(double value)
{
    return value == 0 ? QString() : dateToGedcom(value);
}

/** The number of years an age code holds: its low byte; 0 and below are no age. */
int ageYears(int code)
{
    return code > 0 ? code & kAgeNumberMask : 0;
}

QString sexLetter(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("M");
    case female:
        return QStringLiteral("F");
    case sexAmbiguous:
        return QStringLiteral("A");
    default:
        return QStringLiteral("U");
    }
}

/** The symbol marks the dialect writes, in the order of eSymbolTypes, with their letters. */
struct TMarkLetter
{
    eSymbolTypes mark;
    char16_t letter;
};
constexpr TMarkLetter kMarkLetters[] = {
    {ePlus, u'#'},       {eMinus, u'-'},     {eO, u'%'},       {eHearsay, u'\u00ac'},
    {eCarrier, u'R'},    {eSideBar, u'D'},   {eBarAbove, u'^'}, {eCross, u'F'},
    {eX, u'E'},          {eCrossAbove, u'Q'}, {eHalfLeft, u'Y'}, {eHalfRight, u'Z'},
    {eV, u'V'},          {eI, u'i'},         {eQuestion, u'q'},
};

QChar stateLetter(eIndState state)
{
    switch (state) {
    case Pregnancy:
        return u'I';
    case Miscarriage:
        return u'G';
    case Termination:
        return u'H';
    case Stillbirth:
        return u'K';
    case NeonatalDeath:
        return u'J';
    case LivedLessThan1Day:
        return u'L';
    default:
        return QChar();
    }
}

QChar twinLetter(ePregnancyType type)
{
    switch (type) {
    case Identical_Twin:
        return u'O';
    case Dizygous_Twin:
        return u'N';
    case Twin_Type_Unknown:
        return u'P';
    default:
        return QChar();
    }
}

/**
 * Five characters: position 1 is the earlier program's quadrant shading, always "@" here; the
 * proband mark takes position 2, every further mark the next free one, and marks past
 * position 5 are dropped.
 */
QString genstat(const TSymbol &symbol)
{
    QString text = QStringLiteral("@@@@@");
    int position = 0;
    if (symbol.probandStatus() == proband || symbol.probandStatus() == consultand) {
        text[1] = symbol.probandStatus() == proband ? u'C' : u'c';
        position = 2;
    }
    const auto put = [&](QChar letter) {
        position = position == 0 ? 2 : position + 1;
        if (position <= 5)
            text[position - 1] = letter;
    };
    const TSymbolSets marks = symbol.SymbolSet();
    for (const TMarkLetter &mark : kMarkLetters) {
        if (marks.contains(mark.mark))
            put(QChar(mark.letter));
    }
    if (const QChar state = stateLetter(symbol.IndState()); !state.isNull())
        put(state);
    if (const QChar twin = twinLetter(symbol.PregnancyType()); !twin.isNull())
        put(twin);
    return text;
}

/**
 * The liability class of the breast and ovarian preset: age band for women, raised by the
 * first two diseases of the key (not of the header's list).
 */
int liabilityClass(const TSymbol &symbol)
{
    int a = 1;
    int d = 0;
    if (symbol.sex() == female) {
        const int code = symbol.age();
        const int years = code > 0 ? code & kAgeNumberMask : code;
        a = std::clamp((years - 20) / 10 + 1, 1, 7);
        const int first = symbol.hasManifestation(0);
        if (first >= 0)
            d = 7;
        const int o = symbol.hasManifestation(1) >= 0 ? 14 : 0;
        if (d == 7) {
            const TIndManifestation *diagnosis = symbol.getManifestation(first);
            if (ageYears(diagnosis->ManifestationStatus().getAgeDiagnosed(2)) > 0 || o == 14)
                d = 23;
        } else {
            d = o;
        }
    }
    if (d == 23)
        a = 0;
    return a + d;
}

/** The position in the disease key of the disease with exactly this name, or kNoDisease. */
int keyPosition(const TManifestations &key, const QString &name)
{
    for (int i = 0; i < key.numManifestations(); ++i) {
        const TManifestation *disease = key.getManifestation(i);
        if (disease != nullptr && disease->description() == name)
            return i;
    }
    return kNoDisease;
}

/** The header's disease lines; the k-th line is disease number k of "_AFF". */
std::vector<int> writeDiseases(TLines &lines, int itemIndex)
{
    const TManifestations &key = Manifestations();
    struct TPreset
    {
        const char *line;
        const char *disease;
    };
    std::vector<TPreset> presets;
    switch (itemIndex) {
    case 0:
        presets = {{"BrCa - Breast cancer susceptibility", "Breast cancer"},
                   {"Ovarian cancer", "Ovarian cancer (i.e. epithelial origin)"}};
        break;
    case 1:
        presets = {{"HNPCC", "Colorectal cancer"}, {"Uterine cancer", "Endometrial cancer"}};
        break;
    case 2:
        presets = {{"Ovarian cancer", "Ovarian cancer (i.e. epithelial origin)"}};
        break;
    default:
        break;
    }
    std::vector<int> list;
    list.reserve(std::size_t(key.numManifestations()) + 2);
    for (const TPreset &preset : presets) {
        lines.add(2, "_DISEASE", QLatin1StringView(preset.line));
        list.push_back(keyPosition(key, QLatin1StringView(preset.disease)));
    }
    for (int i = 0; i < key.numManifestations(); ++i) {
        if (std::find(list.begin(), list.end(), i) != list.end())
            continue;
        const TManifestation *disease = key.getManifestation(i);
        lines.add(2, "_DISEASE", escaped(disease != nullptr ? disease->description() : QString()));
        list.push_back(i);
    }
    return list;
}

void writeMarkerBlock(TLines &lines)
{
    lines.add(2, "_CHROMOSOME", QStringLiteral("17"));
    lines.add(3, "_NUMMARK", QStringLiteral("1"));
    lines.add(4, "_NAME", QStringLiteral("Breast cancer marker"));
    lines.add(5, "_TYPE", QStringLiteral("numbered alleles"));
    lines.add(5, "_NUMALLELES", QStringLiteral("3"));
    lines.add(5, "_ALLELES", QStringLiteral("1,2,3"));
}

void writeHeader(TLines &lines, const TPedigree &pedigree, const TWriteOptions &options)
{
    lines.add(0, "HEAD");
    lines.add(1, "SOUR", QStringLiteral("Lineacor"));
    lines.add(2, "VERS", QStringLiteral("1.0.5.3"));
    lines.add(2, "NAME", QStringLiteral("Lineacor"));
    lines.add(2, "CORP", QStringLiteral("Quenmark UK"));
    lines.add(1, "DEST", QStringLiteral("Orvane"));
    lines.add(1, "DATE", dateToGedcom(options.today));
    // An anonymised file names neither the family nor its author, nor the folders it came from.
    lines.add(1, "FILE",
              escaped(options.anonymous ? QFileInfo(options.fileName).fileName()
                                        : options.fileName));
    lines.add(1, "GEDC");
    lines.add(2, "VERS", QStringLiteral("5.5"));
    lines.add(2, "FORM", QStringLiteral("Lineage-Linked"));
    lines.add(1, "CHAR", QStringLiteral("Ansel"));
    lines.add(1, "_FHDR");
    lines.add(2, "_ROMANNUMS");
    lines.add(2, "_FAMNUM", options.anonymous ? QString() : escaped(pedigree.PedigreeNumber()));
    lines.add(2, "_FAMNAME", options.anonymous ? QString() : escaped(pedigree.name()));
    if (isSet(pedigree.DateCreated()))
        lines.add(2, "_INFODATE", fullDate(pedigree.DateCreated()));
    if (isSet(pedigree.DatePedigreeTaken()))
        lines.add(2, "_TAKENDATE", fullDate(pedigree.DatePedigreeTaken()));
    lines.add(2, "_DRAWNBY", options.anonymous ? QString() : escaped(options.drawnBy));
    lines.add(2, "_POSITIONS", options.toOrvane ? QStringLiteral("F") : QStringLiteral("T"));
    lines.add(2, "_ACCESSNUMS", QStringLiteral("T"));
}

/** "2 _X value" for a risk detail that is set (non-zero). */
void addWhenSet(TLines &lines, const char *tag, int value)
{
    if (value != 0)
        lines.add(2, tag, value);
}
void addFlag(TLines &lines, const char *tag, bool value)
{
    if (value)
        lines.add(2, tag, QStringLiteral("T"));
}
/** Single-precision values in general form with the stored value's digits and ".". */
void addWhenSet(TLines &lines, const char *tag, float value)
{
    if (value != 0)
        lines.add(2, tag, QString::number(double(value), 'g', 15));
}

void writeRiskDetails(TLines &lines, const TRiskInfoRec &risk)
{
    addWhenSet(lines, "_BTest", int(risk.BoadiceaTest()));
    addWhenSet(lines, "_BTestRes", int(risk.BoadiceaTestResult()));
    addWhenSet(lines, "_ER", int(risk.ER()));
    addWhenSet(lines, "_PR", int(risk.PR()));
    addWhenSet(lines, "_HER2", int(risk.HER2()));
    addWhenSet(lines, "_CK14", int(risk.CK14()));
    addWhenSet(lines, "_CK56", int(risk.CK56()));
    addWhenSet(lines, "_IDC", int(risk.IDCGrade()));
    addFlag(lines, "_OOPHOR", risk.Oophorectomy());
    addWhenSet(lines, "_OOAGE", risk.OophorectomyAge());
    addWhenSet(lines, "_MLH1", int(risk.MLH1()));
    addWhenSet(lines, "_MSH2", int(risk.MSH2()));
    addWhenSet(lines, "_MSH6", int(risk.MSH6()));
    addWhenSet(lines, "_CDKN2A", int(risk.CDKN2A()));
    addWhenSet(lines, "_MSI", int(risk.MSI()));
    addWhenSet(lines, "_CRCL", int(risk.CRClocation()));
    addFlag(lines, "_ExCol", risk.ExtraColonic());
    addWhenSet(lines, "_MenAge", risk.MenarcheAge());
    addWhenSet(lines, "_MenoStatus", risk.MenopauseStatus());
    addWhenSet(lines, "_MenoAge", risk.MenopauseAge());
    addWhenSet(lines, "_HyperBR", risk.Hyperplasia());
    addFlag(lines, "_AtypBR", risk.Atypical());
    addFlag(lines, "_LCIS", risk.LCIS());
    addWhenSet(lines, "_HRTUse", risk.HRTUse());
    addWhenSet(lines, "_HRTLen", risk.HRTLength());
    addWhenSet(lines, "_HRTType", risk.HRTType());
    addWhenSet(lines, "_HRTAgo", risk.HRTAgo());
    addWhenSet(lines, "_Height", risk.Height());
    addWhenSet(lines, "_Weight", risk.Weight());
}

void writeTests(TLines &lines, const TSymbol &symbol)
{
    for (const auto &test : symbol.testResults()) {
        lines.add(2, "_TEST", escaped(test->ttTest));
        lines.add(3, "_TESTKIND", test->ttKind);
        lines.add(3, "_TESTDATE", testDate(test->ttDate));
        if (test->ttDateReceived != 0)
            lines.add(3, "_TESTRECEIVED", testDate(test->ttDateReceived));
        // asprintf ignores the locale: the decimal separator is always ".". A result without a
        // value (nan) is a line without one, as a test without a date has.
        lines.add(3,
                  "_TESTRESULT",
                  std::isnan(test->ttResult) ? QString()
                                             : QString::asprintf("%8.3f", test->ttResult));
        lines.add(3, "_TESTDETAIL", escaped(test->ttDetail));
    }
}

/** "_AFF" for each disease of the header's list, with the ages of a diagnosis held. */
void writeAffections(TLines &lines, const TSymbol &symbol, const std::vector<int> &diseases)
{
    for (std::size_t k = 0; k < diseases.size(); ++k) {
        const QString number = QString::number(k + 1);
        const int held =
            diseases[k] == kNoDisease ? -1 : symbol.hasManifestation(diseases[k]);
        if (held < 0) {
            lines.add(1, "_AFF", QStringLiteral("F ") + number);
            continue;
        }
        lines.add(1, "_AFF", QStringLiteral("T ") + number);
        const TManifestationStatuses &statuses =
            symbol.getManifestation(held)->ManifestationStatus();
        QStringList ages;
        for (int entry : {1, 2}) {
            if (const int years = ageYears(statuses.getAgeDiagnosed(entry)); years > 0)
                ages += QString::number(years);
        }
        lines.add(2, "_AGE", ages.join(u'&'));
    }
}

void writeIndividual(TLines &lines,
                     const TSymbol &symbol,
                     const std::vector<int> &numbers,
                     const std::vector<int> &diseases,
                     const TWriteOptions &options,
                     int number)
{
    const auto numberOf = [&](int index) {
        return index >= 0 && index < int(numbers.size()) ? numbers[std::size_t(index)] : 0;
    };
    lines.record('I', number, "INDI");
    lines.add(1, "_ID", number);
    lines.add(1, "_ACCESS", number);
    lines.add(1, "SEX", sexLetter(symbol.sex()));
    if (const int dad = numberOf(symbol.DadID()); dad > 0)
        lines.add(1, "_DAD", TLines::pointer(dad));
    if (const int mum = numberOf(symbol.MumID()); mum > 0)
        lines.add(1, "_MUM", TLines::pointer(mum));
    if (!options.anonymous) {
        if (!symbol.FirstName().isEmpty() || !symbol.LastName().isEmpty())
            lines.add(1, "NAME",
                      escaped(symbol.FirstName()) + u'/' + escaped(symbol.LastName()) + u'/');
        if (const QString born = rezuzDateToGedcom(symbol.DOB()); !born.isEmpty()) {
            lines.add(1, "BIRT");
            lines.add(2, "DATE", born);
        }
        if (symbol.IndState() == Deceased || symbol.IndState() == Suicide) {
            const QString died = rezuzDateToGedcom(symbol.DOD());
            lines.add(1, "DEAT");
            lines.add(2, "DATE", died.isEmpty() ? QStringLiteral("?") : died);
        }
    }
    if (const int age = symbol.age(); age > 0)
        lines.add(1, "_AGE", ageToText(age));
    if (!options.anonymous) {
        lines.addText(1, "_INFO", symbol.AdditionalInfo());
        lines.addText(1, "_COMMENT", symbol.comment());
    }
    lines.add(1, "_GENSTAT", genstat(symbol));
    // A twin that is deleted has no number: a pointer to nobody would only be reported as
    // missing when the file is read.
    if (const int twin = numberOf(symbol.TwinID()); symbol.TwinID() >= 0 && twin > 0)
        lines.add(1, "_TWINID", twin);
    if (options.itemIndex == 0)
        lines.add(1, "_CLASS", QString::number(liabilityClass(symbol)) + QStringLiteral(" 1"));
    writeAffections(lines, symbol, diseases);
    writeTests(lines, symbol);
    writeRiskDetails(lines, symbol.RiskInfoRec());
    lines.add(1, "_PX", symbol.col());
    // Rows are stored in quarters of what the earlier program counts; the reader multiplies
    // again, so a row read back is a multiple of 4.
    lines.add(1, "_PY", symbol.row() / 4);
}

void writeFamilies(TLines &lines, TPedigree &pedigree, const std::vector<int> &numbers)
{
    const auto numberOf = [&](int index) {
        return index >= 0 && index < int(numbers.size()) ? numbers[std::size_t(index)] : 0;
    };
    // The layout in set-up-only mode builds the families from the symbols as they stand and
    // moves no one; a graph layout is never asked for.
    bool useGraph = false;
    const auto layout = TStructuredPedigree::Create(pedigree, true, useGraph, true);
    for (int f = 0; f < layout->numFamilies(); ++f) {
        const TFamily *family = layout->family(f);
        lines.record('F', f + 1, "FAM");
        lines.add(1, "HUSB", TLines::pointer(numberOf(family->Dad)));
        lines.add(1, "WIFE", TLines::pointer(numberOf(family->Mum)));
        for (const int child : family->kids())
            lines.add(1, "CHIL", TLines::pointer(numberOf(child)));
    }
}

} // namespace

TWrittenGedcom gedcomBytes(TPedigree &pedigree, const TWriteOptions &options)
{
    const int count = pedigree.numSymbols();
    if (count > kMaxSymbols)
        throw std::runtime_error(
            QStringLiteral("The family has %1 individuals; a GEDCOM file can hold at most %2.")
                .arg(count)
                .arg(kMaxSymbols)
                .toStdString());

    // Hidden individuals are numbered too, so pointers to them stay; deleted ones get 0.
    std::vector<int> numbers(std::size_t(count), 0);
    int next = 0;
    for (int i = 0; i < count; ++i) {
        if (!pedigree.getSymbol(i)->isDeleted())
            numbers[std::size_t(i)] = ++next;
    }

    TLines lines;
    writeHeader(lines, pedigree, options);
    const std::vector<int> diseases = writeDiseases(lines, options.itemIndex);
    if (options.itemIndex == 0 || options.itemIndex == 2)
        writeMarkerBlock(lines);
    for (int i = 0; i < count; ++i) {
        const TSymbol &symbol = *pedigree.getSymbol(i);
        if (symbol.visible() && !symbol.isDeleted())
            writeIndividual(lines, symbol, numbers, diseases, options, numbers[std::size_t(i)]);
    }
    writeFamilies(lines, pedigree, numbers);
    lines.add(0, "TRLR");

    TWrittenGedcom written;
    bool lossless = true;
    written.bytes = toWindows1252(lines.text(), &lossless);
    if (!lossless)
        written.replacedCharacters =
            int(written.bytes.count('?') - lines.text().count(u'?'));
    return written;
}

int writeGedcomFile(TPedigree &pedigree,
                    const QString &fileName,
                    int itemIndex,
                    bool anonymous,
                    bool toOrvane)
{
    TWriteOptions options;
    options.fileName = fileName;
    options.itemIndex = itemIndex;
    options.anonymous = anonymous;
    options.toOrvane = toOrvane;
    options.today = clockToday();
    options.drawnBy = UserDetails().Name();
    const TWrittenGedcom written = gedcomBytes(pedigree, options);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(written.bytes) != written.bytes.size()
        || !file.commit())
        throw std::runtime_error(QStringLiteral("The GEDCOM file %1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    return written.replacedCharacters;
}

QString replacedCharactersTitle()
{
    return QStringLiteral("Exporting GEDCOM file");
}

QString replacedCharactersText(int count)
{
    if (count <= 0)
        return QString();
    return count == 1
               ? QStringLiteral("1 character has no place in the file's character set "
                                "(Windows-1252) and was written as \"?\".")
               : QStringLiteral("%1 characters have no place in the file's character set "
                                "(Windows-1252) and were written as \"?\".")
                     .arg(count);
}

void exportToGedcom(TPedigree &pedigree,
                    const QString &fileName,
                    int itemIndex,
                    bool anonymous,
                    bool toOrvane)
{
    const int replaced = writeGedcomFile(pedigree, fileName, itemIndex, anonymous, toOrvane);
    if (replaced > 0)
        showMessageDialog(replacedCharactersTitle(), replacedCharactersText(replaced),
                          QStringLiteral("The file has been written."), cbOK, 0, tiWarning);
}

} // namespace gedcom
