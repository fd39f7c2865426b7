#include "sources/uFHXMLConversions.h"

#include "database/uImportMatch.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"

namespace {

constexpr int kNameLength = 50;

class TNoImportMatchForms final : public IImportMatchForms
{
public:
    int matchEthnicity(TPedigreeDataModule &,
                       const QString &,
                       const QString &,
                       const QString &,
                       QStringList &) override
    {
        return -1;
    }
    std::optional<QString> matchDiagnosis(TPedigreeDataModule &,
                                          const QString &,
                                          const QString &,
                                          const QString &,
                                          const QString &,
                                          QStringList &) override
    {
        return std::nullopt;
    }
};

/**
 * The compact digits of other documents (year, month, day) as a date text in day, month, year
 * order: the year alone without a month, month and year without a day.
 */
QString compactDateText(const QString &s)
{
    const QString year = s.left(4);
    const QString month = s.mid(4, 2);
    const QString day = s.mid(6, 2);
    const QChar slash = QLatin1Char('/');
    if (month.isEmpty())
        return year;
    if (day.isEmpty())
        return month + slash + year;
    return day + slash + month + slash + year;
}

} // namespace

IImportMatchForms::~IImportMatchForms() = default;

IImportMatchForms &importMatchForms()
{
    static TNoImportMatchForms standIn;
    return TScopedInstance<IImportMatchForms>::installedOr(standIn);
}

TFHInput::TFHInput(TPedigreeDataModule &module)
    : fModule(module)
    , fEthnicities(module.PedigreeDBConnection, importmatch::kEthnicities)
    , fDiagnoses(module.PedigreeDBConnection, importmatch::kManifestations)
{}

eSexes TFHInput::assignSex(const QString &v)
{
    if (v == QLatin1String("F") || v == QLatin1String("248152002"))
        return female;
    if (v == QLatin1String("M") || v == QLatin1String("248153007"))
        return male;
    return sexUnknown;
}

QString TFHInput::ExtractDate(const QString &s, eDateTypes dateType) const
{
    if (s.isEmpty())
        return QString();
    const bool surgeonGeneral = fDOMType == domSurgeonGeneral;
    const QString text = surgeonGeneral ? s : compactDateText(s);
    const eDateTypes order = surgeonGeneral ? dateType : dtUK;

    // A partial date parses in the order of the process-wide format, and setting its order
    // rewrites that format: it is put back whole when the guard goes. The text is written in
    // the program's own order, so that the individual's date reads it back as the same day.
    const TDateFormatGuard formatKept;
    const eDateTypes programOrder = processDateType();
    TRezuzDate date;
    date.setLocale(order);
    date.setAsString(text);
    if (date.error())
        return QString();
    date.setLocale(programOrder);
    return date.AsString();
}

void TFHInput::ExtractNames(const QString &s, TSymbol &ind)
{
    const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) {
        ind.setFirstName(QString());
        ind.setLastName(cutToWidth(s, kNameLength));
        return;
    }
    ind.setFirstName(s.left(blank));
    ind.setLastName(cutToWidth(s.mid(blank + 1), kNameLength));
}

void TFHInput::ExtractEthnicity(const QString &code,
                                const QString &codeSystemName,
                                const QString &displayName,
                                TSymbol &ind)
{
    if (displayName.isEmpty()) {
        ind.setEthnicity(-1);
        return;
    }
    if (const TDataLookUp::TRow *mapped = fEthnicities.find(displayName)) {
        ind.setEthnicity(mapped->ValueID);
        return;
    }
    ind.setEthnicity(
        importMatchForms().matchEthnicity(fModule, code, codeSystemName, displayName, fTextsCut));
    // The form stored the mapping, when it made one: the next individual of the file with the
    // same text finds it without asking.
    fEthnicities.read();
}

void TFHInput::ExtractDiagnosis(const QString &code,
                                const QString &codeSystemName,
                                const QString &displayName,
                                const QString &age,
                                TSymbol &ind)
{
    if (displayName.isEmpty())
        return;
    QString name;
    if (const TDataLookUp::TRow *mapped = fDiagnoses.find(displayName)) {
        name = mapped->TableValue;
    } else {
        const std::optional<QString> matched =
            importMatchForms().matchDiagnosis(
                fModule, code, codeSystemName, displayName, age, fTextsCut);
        fDiagnoses.read();
        // A form that could neither make the diagnosis nor find one of its name closes with
        // OK and no name: there is nothing to add.
        if (!matched || matched->isEmpty())
            return;
        name = *matched;
    }
    const int disease = Manifestations().findByName(name, -1, 0, true, -1, QString());
    if (disease < 0)
        return;
    int index = -1;
    bool changed = false;
    ind.addManifestation(disease, textToAgeCode(age), 0, 0, 0, index, changed, -1);
}

void TFHInput::setDOMType(const QString &Value)
{
    if (Value.contains(QLatin1String("Surgeon General")))
        fDOMType = domSurgeonGeneral;
    else if (Value == QLatin1String("299"))
        fDOMType = dom299;
    else
        fDOMType = domOther;
}

int TFHInput::extractEstimatedAge(int l, int h)
{
    const QString text = h != 0 ? QStringLiteral("%1-%2").arg(l).arg(h)
                                : QString::number(l) + QLatin1Char('+');
    return textToAgeCode(text);
}

void TFHInput::openLookUp()
{
    fEthnicities.read();
    fDiagnoses.read();
}

QString TFHOutput::formatDate(const QDateTime &Date)
{
    const QDate day = Date.date();
    const QTime time = Date.time();
    return QStringLiteral("%1%2%3%4%5")
        .arg(day.year(), 4)
        .arg(day.month(), 2)
        .arg(day.day(), 2)
        .arg(time.hour(), 2)
        .arg(time.minute(), 2);
}
