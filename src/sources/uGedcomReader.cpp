#include "sources/uGedcomReader.h"

#include "model/uPedigree.h"

namespace gedcom {

bool TReadReport::anythingSkipped() const
{
    return !skippedRecords.empty() || unknownTags > 0 || missingPointers > 0 || duplicateIds > 0
           || datesDropped > 0 || notGedcom > 0 || loopsCut > 0 || trailerMissing
           || lineErrorCount > 0;
}

QString TReadReport::message() const
{
    return {};
}

QString TReadReport::logLine() const
{
    return {};
}

QString outcomeMessage(TReadOutcome outcome)
{
    switch (outcome) {
    case TReadOutcome::read:
        return {};
    case TReadOutcome::tooLarge:
        return QStringLiteral("This file is too large to be a family's GEDCOM file.");
    case TReadOutcome::noHead:
        return QStringLiteral("There is no HEAD record.");
    case TReadOutcome::noFamilyHeader:
        return QStringLiteral("This file has no family header (\"1 _FHDR\"), so no family could "
                              "be read from it.");
    case TReadOutcome::noIndividuals:
        return QStringLiteral("This GEDCOM file holds no individuals.");
    }
    return {};
}

TReadOutcome readGedcom(const QByteArray &bytes,
                        TPedigree &pedigree,
                        TGedcomExtras &extras,
                        TReadReport &report)
{
    Q_UNUSED(bytes);
    Q_UNUSED(pedigree);
    extras = {};
    report = {};
    return TReadOutcome::noHead;
}

void applyDiagnoses(TPedigree &pedigree, const TGedcomExtras &extras, std::span<const int> keyIndex)
{
    Q_UNUSED(pedigree);
    Q_UNUSED(extras);
    Q_UNUSED(keyIndex);
}

int addMissingPartner(TPedigree &pedigree, const TMissingPartner &missing)
{
    Q_UNUSED(pedigree);
    Q_UNUSED(missing);
    return -1;
}

} // namespace gedcom
