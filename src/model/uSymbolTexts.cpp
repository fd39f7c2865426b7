// The texts an individual is shown and handed out by: the items drawn round its symbol, its
// hover text and its record for the letter templates.

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uDBCommand.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uDrawingStrings.h"
#include "model/uManifestations.h"
#include "model/uModelLookups.h"
#include "model/uSymbols.h"
#include "model/uTextFit.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint16_t kBelowSymbolAlignment = taCenter | taTop;
constexpr std::uint16_t kTopLeftAlignment = taRight | taTop;

const QString kCrLf = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

// A date counts as given when it is not marked "no date" and reads as a text: a date emptied
// by an empty entry loses the mark but has no text, and must not print as "born ".
bool dateGiven(const TRezuzDate &date)
{
    // Both tests are needed: the mark alone misses an emptied date, and the text alone would let
    // through a date marked dcNoDate that still reads as something.
    return date.certainty() != TDateCertainties{dcNoDate} && !date.AsString().isEmpty();
}

// The "%1s" of the diagnosis formats: an empty mark still takes one blank.
QString padMark(const QString &mark)
{
    return mark.isEmpty() ? QStringLiteral(" ") : mark;
}

// "%s @%s%1s", then "%s & %s%1s" for a second age.
QString diagnosisText(const QString &name,
                      const QString &age1,
                      const QString &mark1,
                      const QString &age2,
                      const QString &mark2)
{
    // With "Breast", "45", "(c)", "52" and an empty second mark this gives "Breast @45(c) & 52 ".
    // The trailing blank is trimmed when the text is drawn, but stays in the hover text.
    QString text = name + QStringLiteral(" @") + age1 + padMark(mark1);
    // An empty second age drops the second mark too, so callers may work out that mark without
    // checking whether there was a second diagnosis.
    if (!age2.isEmpty())
        text = text + QStringLiteral(" & ") + age2 + padMark(mark2);
    return text;
}

// "Breast cancer" becomes "Breast"; a text without a blank comes back whole.
QString firstWord(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// An ID that getManifestation does not find gives an empty description instead of a null
// dereference, so callers need no check of their own.
QString diseaseDescription(int position)
{
    const TManifestation *disease = Manifestations().getManifestation(position);
    return disease ? disease->description() : QString();
}

// A test not done gives an empty text, which is the sign for "nothing to show" that joinKnown and
// TItemPlacer::line both skip.
QString finding(const char *name, eMrkrValues value)
{
    switch (value) {
    case mvPositive:
        return QLatin1String(name) + QStringLiteral(" +ve");
    case mvNegative:
        return QLatin1String(name) + QStringLiteral(" -ve");
    case mvNotDone:
        break;
    }
    return QString();
}

// "MLH1 +ve", "" and "MSH6 -ve" join to "MLH1 +ve, MSH6 -ve". When every finding is empty the
// result is empty as well, so no line is drawn.
QString joinKnown(const QStringList &findings)
{
    QStringList known;
    for (const QString &text : findings)
        if (!text.isEmpty())
            known << text;
    return known.join(QStringLiteral(", "));
}

// The kind of test decides first whether the result is looked at. For a screen or a mutation
// search the result is read, and one with no result yet counts as waiting; btWaiting says so
// whatever the result field holds, and btNone gives no text.
QString brcaText(const TRiskInfoRec &risk)
{
    const QString waiting = QStringLiteral("Waiting BRCA result");
    switch (risk.BoadiceaTest()) {
    case btScreen:
    case btMutation:
        switch (risk.BoadiceaTestResult()) {
        case trNoTest:
        case trWaiting:
            return waiting;
        case trNegative:
            return QStringLiteral("BRCA -ve");
        case trBRCA1Positive:
            return QStringLiteral("BRCA1 +ve");
        case trBRCA2Positive:
            return QStringLiteral("BRCA2 +ve");
        case trBothPositive:
            return QStringLiteral("BRCA1&2 +ve");
        }
        return QString();
    case btWaiting:
        return waiting;
    case btNone:
        break;
    }
    return QString();
}

QString healthNumberPrefix(eHealthNumFormats format)
{
    switch (format) {
    case hnfNHS:
        return QStringLiteral("NHS=");
    case hnfSocialSecurity:
        return QStringLiteral("SSN=");
    case hnfKennitala:
        return QStringLiteral("Kenni=");
    case hnfNone:
        break;
    }
    // hnfNone, and a value outside the enumeration, end here with the neutral prefix, so a number
    // is always labelled.
    return QStringLiteral("HN=");
}

// Items that are only shown, never edited on the drawing: a long one may be broken into lines.
bool shownOnly(eItemIDs kind)
{
    switch (kind) {
    case iiTests:
    case iiFullDiagnosis:
    case iiSampleNum:
    case iiSamples:
    case iiSampleLocations:
    case iiEthnicity:
    case iiOophorectomy:
    case iiMSI:
    case iiMMR:
    case iiReceptors:
    case iiGrade:
    case iiBRCA:
    case iiNull:
        return true;
    // A kind not listed above stays on one line however wide it is. A new kind of item must be
    // added to the list before it can be wrapped.
    default:
        return false;
    }
}

// Places the items of one symbol: below it, each a line lower, or stacked up from its upper
// left corner for the comment lines that the user keeps out of the way.
class TItemPlacer
{
public:
    TItemPlacer(TCanvas &canvas,
                int symbolIndex,
                std::vector<std::unique_ptr<TDrawingString>> *list)
        : fCanvas(canvas)
        , fIndex(symbolIndex)
        , fList(list)
    {}

    // x and the origin are drawing pixels; y runs in screen pixels, as pY does.
    int x = 0;
    int originY = 0;
    int y = 0;
    int lineHeight = 0;
    // Stays at -1 until a text is placed below the symbol, which tells "nothing written" from a
    // text of width 0.
    int widest = -1;

    // The widest a text that is only shown may be; 0 for no limit.
    int columnWidth = 0;

    // Starts an item of its own and writes it below.
    void below(const QString &value, eItemIDs kind)
    {
        // The number moves on even if the value turns out empty, so item numbers may have gaps.
        // They only tell items apart and do not count them.
        startItem();
        line(value, kind);
    }

    // The lines written from here to the next item are read as one: each moves with the others.
    void startItem() { ++fItem; }

    // Writes a text below as a further line of the item begun last.
    void line(const QString &value, eItemIDs kind)
    {
        // Trimming comes before the test, so a text of blanks takes up no line: y and widest stay
        // as they were and the next item closes up.
        const QString text = value.trimmed();
        if (text.isEmpty())
            return;
        // Wrapping needs both a limit and a kind that is only shown. Otherwise the text goes
        // through the same loop as a list of one.
        const QStringList lines = columnWidth > 0 && shownOnly(kind)
                                      ? wrappedToWidth(fCanvas, text, columnWidth)
                                      : QStringList{text};
        for (const QString &part : lines) {
            auto item = std::make_unique<TDrawingString>(
                part, fIndex, kind, nullptr, kBelowSymbolAlignment, fCanvas);
            item->setPosition(TPoint{x, y + originY});
            // Its number says which item it is a line of.
            item->setText(fItem);
            // Measured in the canvas's font as it stands, as the string was.
            widest = std::max(widest, item->width());
            // Each wrapped part moves the cursor, so a text broken into three puts the next item
            // three line heights lower.
            y += lineHeight;
            keep(std::move(item));
        }
    }

    // Writes a comment line at a place worked out by the caller. It leaves y, widest and the item
    // number alone, so these lines neither push down the texts below the symbol nor count towards
    // its text width.
    void topLeft(const QString &value, int left, int top)
    {
        const QString text = value.trimmed();
        if (text.isEmpty())
            return;
        TFont font = fCanvas.font();
        // Four fifths of the height in whole numbers, keeping the sign: -20 becomes -16.
        // addStrings spaces the lines by the same formula, so the two must be changed together.
        font.Height = font.Height * 8 / 10;
        // The string hands its font to the canvas; the lines after it are measured in the
        // canvas's own font again, as they will be drawn.
        const TFont canvasFont = fCanvas.font();
        auto item = std::make_unique<TDrawingString>(
            text, fIndex, iiComment, std::make_unique<TFont>(font), kTopLeftAlignment, fCanvas);
        fCanvas.setFont(canvasFont);
        item->setPosition(TPoint{left, top});
        keep(std::move(item));
    }

private:
    // Takes over the string. Without a list it is destroyed here, after it has been measured, so a
    // run with a null list still yields the width and the end position.
    void keep(std::unique_ptr<TDrawingString> item)
    {
        if (fList)
            fList->push_back(std::move(item));
    }

    TCanvas &fCanvas;
    int fIndex;
    std::vector<std::unique_ptr<TDrawingString>> *fList;
    int fItem = 0;
};

} // namespace

// Lays out the texts of this individual as the view settings ask, using one cursor that moves
// down, so the order of the blocks below is the order on the drawing. With a null list nothing is
// kept, but fStrWidth is still worked out. The index is stored in each string to tie it to its
// symbol.
void TSymbol::addStrings(TCanvas &canvas,
                         int index,
                         std::vector<std::unique_ptr<TDrawingString>> *list)
{
    fStrWidth = -1;
    const TViewAttributes &va = settings();
    const TPoint origin = drawingOrigin();

    // Room for the marker block under the symbol, measured in the markers' own font.
    int markerHeight = 0;
    if (va.ShowGeneticMarkers() && fMarkers->numMarkers() > 0) {
        // The markers' font has to be on the canvas before YInc and the font height are read, and
        // repairDisplay must follow both, since the texts after it are measured in the canvas's
        // font.
        fMarkers->prepareDisplay(canvas);
        const int yInc = fMarkers->YInc();
        // Six rows stand when the pedigree has a marker list and ChromosomeOrSet is "0". Without a
        // list the individual's own markers are counted, otherwise the list's entries. Four rows
        // of 12 with a font height of -10 reserve 4 * 12 + 10 / 2 = 53.
        int rows = 6;
        if (!fPedigreeMarkerList)
            rows = fMarkers->numMarkers();
        else if (va.ChromosomeOrSet() != QStringLiteral("0"))
            rows = int(fPedigreeMarkerList->size());
        markerHeight = rows * yInc + std::abs(canvas.font().Height) / 2;
        fMarkers->repairDisplay(canvas);
    }

    TItemPlacer place(canvas, index, list);
    place.x = pX() + origin.X;
    // The first line clears the symbol by a small gap as well as the markers: a radius of 40 and a
    // line width of 1 give 40 / 10 + 2 * 1 = 6. The drawing origin is left out here and added only
    // when a string is positioned.
    place.y = pY() + markerHeight + va.symRadius() / 10 + 2 * va.symLineWidth();
    // A line a step lower: by the text font's height as the settings give it, and no less than
    // the same font's height on this canvas, which writes it for its own resolution (a picture
    // or a printer of more pixels an inch writes the same points in more pixels).
    TFont written = va.textFont();
    written.Height = roundHalfEven(double(written.Height) * double(va.scaling()));
    const int f = std::max(std::abs(written.Height),
                           std::abs(written.forResolution(canvas.pixelsPerInchY()).Height));
    // A quarter is added for spacing, but at least one pixel, because the whole-number division
    // loses the quarter for tiny fonts: 12 gives 15, while 3 would stay 3 and becomes 4.
    place.lineHeight = std::max(f * 5 / 4, f + 1);
    place.originY = origin.Y;
    // A text that is only shown keeps within the widest column the spacing gives a symbol, less
    // a cell, broken into lines where it is wider: so it stays clear of its neighbours' texts
    // and of a couple's line down to their children, however the spacing grows to fit it.
    place.columnWidth = (TViewAttributes::kMaxHorizontalSeparation - 1) * va.SeparationUnits() / 10;
    auto below = [&place](const QString &text, eItemIDs kind) { place.below(text, kind); };

    if (va.showIDs()) {
        // The marks go by the settings, not by which values are filled in, so one kind of ID looks
        // alike across the drawing. With all three on, A12, 7 and II:3 read as "A12"{7}'II:3';
        // with a single one on, the value stands bare.
        const bool quoted =
            int(va.showSeqNum()) + int(va.showRomanNumerals()) + int(va.showGivenID()) > 1;
        QString ids;
        // A given ID of "0" counts as none.
        if (va.showGivenID() && !fIndividualID.isEmpty() && fIndividualID != QStringLiteral("0"))
            ids += quoted ? QLatin1Char('"') + fIndividualID + QLatin1Char('"') : fIndividualID;
        if (va.showSeqNum() && !fPtNo.isEmpty())
            ids += quoted ? QLatin1Char('{') + fPtNo + QLatin1Char('}') : fPtNo;
        if (va.showRomanNumerals() && !fRomanNo.isEmpty())
            ids += quoted ? QLatin1Char('\'') + fRomanNo + QLatin1Char('\'') : fRomanNo;
        below(ids, iiIDs);
    }
    // An individual with hidden information shows at most its IDs. The return has to stay ahead of
    // the names and all later blocks, and the width reached so far is recorded first.
    if (fHideInfo) {
        fStrWidth = place.widest;
        return;
    }

    const int code = age();
    const int yearsNow = currentAge();
    // The entered age wins over the one worked out for today. Neither counts unless it is above 0,
    // and the text is then empty, which the later blocks take as "no age".
    const QString ageText = code > 0       ? ageToText(code, canvas)
                            : yearsNow > 0 ? ageToText(yearsNow, canvas)
                                           : QString();

    // Names
    if (va.ShowInitials()) {
        // Anna Smith becomes "A S"; without a first name only "S" is left, with no leading blank.
        QString initials;
        if (!fFirstName.isEmpty())
            initials = fFirstName.left(1) + QLatin1Char(' ');
        initials += fLastName.left(1);
        below(initials, iiFirstName);

        // Remembers that the age has taken the place of a missing birth date, so the line for a
        // deceased individual does not repeat it. With no birth date, no current age and an
        // entered age of 60, the birth line is skipped and the 60 appears in the death line
        // instead.
        bool birthLineShowedAge = false;
        if (!fDOB->AsString().isEmpty()) {
            below(fDOB->AsYear(), iiNull);
        } else if (yearsNow > 0) {
            below(ageText, iiNull);
            birthLineShowedAge = !ageText.isEmpty();
        }
        if (!fDOD->AsString().isEmpty())
            below(QStringLiteral("d. ") + fDOD->AsYear(), iiNull);
        else if (fIndState == Deceased && !birthLineShowedAge)
            below(code >= 1      ? ageToText(code, canvas)
                  : yearsNow > 0 ? ageToText(yearsNow, canvas)
                                 : QString(),
                  iiNull);
    } else {
        // This text is only ever added to the first name, as in "Margaret (Peggy)", so without a
        // first name it is not drawn.
        const QString knownAs = va.showKnownAs() && !fKnownAs.isEmpty()
                                    ? QLatin1Char('(') + fKnownAs + QLatin1Char(')')
                                    : QString();
        if (va.showFirstName() && !fFirstName.isEmpty())
            below(fFirstName + QLatin1Char(' ') + knownAs, iiFirstName);
        // Previous and maiden names share one pair of brackets behind the surname: Smith, formerly
        // Jones, born Brown, reads "Smith (Jones;Brown)".
        QString former = va.showPreviousName() ? fPreviousName : QString();
        if (va.showMaiden() && !fMaidenName.isEmpty())
            former += QLatin1Char(';') + fMaidenName;
        if (!former.isEmpty())
            former = QLatin1Char('(') + former + QLatin1Char(')');
        if (va.showLastName() && !fLastName.isEmpty())
            below(fLastName + QLatin1Char(' ') + former, iiLastName);
    }

    if (va.showAge() && !va.showAgeUpR() && !ageText.isEmpty() && ageText != QStringLiteral("0"))
        below(QStringLiteral("Age: ") + ageText, iiAge);
    // An unknown age (below 0) is no age to show.
    if (va.showCurrentAge() && yearsNow > 0)
        below(QStringLiteral("Age ") + QString::number(yearsNow), iiCurrentAge);

    if (va.showDiagAge()) {
        // With confirmations switched off the mark is empty, and diagnosisText puts a blank in its
        // place. Status 2 is the one passed in as confirmed.
        auto mark = [&](bool confirmed) {
            if (!va.ShowConfirmations())
                return QString();
            return confirmed ? QStringLiteral("(c)") : QStringLiteral("(n)");
        };
        auto shortened = [&](const QString &name) {
            return va.showFullDiag() ? name : firstWord(name);
        };
        for (const auto &diagnosis : fManifestations) {
            const TManifestationStatuses &status = diagnosis->ManifestationStatus();
            const QString description = diseaseDescription(diagnosis->ID());
            const int age1 = status.getAgeDiagnosed(1);
            // Below 1 means that no age at diagnosis is known. The description is then shown
            // alone, and only in the full form; in the short form the diagnosis is left out.
            if (age1 < 1) {
                if (va.showFullDiag())
                    below(description, iiFullDiagnosis);
                continue;
            }
            const int age2 = status.getAgeDiagnosed(2);
            below(diagnosisText(shortened(description),
                                ageToText(age1, canvas),
                                mark(status.getConfirmationStatus(1) == 2),
                                age2 > 0 ? ageToText(age2, canvas) : QString(),
                                mark(status.getConfirmationStatus(2) == 2)),
                  iiDiagnosisAge);
        }
        if (va.UseSymbolAssociations()) {
            // The number m indexes the tags, the meanings and the individual's own diagnoses
            // alike, so all three must keep to the order of eSymbolTypes.
            for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
                const auto symbolMark = eSymbolTypes(m);
                if (!fSymbolSet.contains(symbolMark) || symbolAnalysisTags()[m] == 0)
                    continue;
                const TSymDiagnosis &onset = fSymbolDiagnoses[std::size_t(m)];
                // Onsets are stored as age codes and have to be turned into years before they are
                // compared. Unlike a manifestation, a mark without a usable first age gets no line
                // at all, even in the full form.
                if (ageCodeYears(onset.AgeOfOnset1) < 1)
                    continue;
                const bool second = ageCodeYears(onset.AgeOfOnset2) >= 1;
                below(diagnosisText(shortened(globalSymbolMeanings()[std::size_t(m)]),
                                    ageToText(onset.AgeOfOnset1, canvas),
                                    mark(onset.Confirmed1),
                                    second ? ageToText(onset.AgeOfOnset2, canvas) : QString(),
                                    mark(onset.Confirmed2)),
                      iiDiagnosisAge);
            }
        }
    }

    // The date of death is written in brackets behind the date of birth, as in "1950 (2010)", so
    // this block shows it only when a birth date is shown too.
    if (va.showDOB() && dateGiven(*fDOB)) {
        QString dates = fDOB->AsString();
        if (va.showDOD() && dateGiven(*fDOD))
            dates += QStringLiteral(" (") + fDOD->AsString() + QLatin1Char(')');
        below(dates, iiDOB);
    }

    if (va.showTestResults()) {
        // A result is read whole: its description goes with it.
        for (const auto &result : fTestResults) {
            place.startItem();
            place.line(result->ttResultOutput, iiTests);
            if (result->ttAddDescription)
                place.line(result->ttDetail, iiTests);
        }
    }

    if (va.showSampleNum())
        below(fSamples->sampleNum, iiSampleNum);
    if (va.showSampleDetails()) {
        if (fSamples->sampleIsRequired)
            below(QStringLiteral("A sample is required"), iiSamples);
        // Material that is stored without a location still gets its line: "DNA stored", or "DNA
        // stored in Freezer 2" when the place is known.
        auto stored = [&](const TStored &material, const QString &name) {
            if (!material.isStored)
                return;
            QString text = name + QStringLiteral(" stored");
            if (!material.location.isEmpty())
                text += QStringLiteral(" in ") + material.location;
            below(text, iiSampleLocations);
        };
        stored(fSamples->DNA, QStringLiteral("DNA"));
        stored(fSamples->Blood, QStringLiteral("Blood"));
        stored(fSamples->Cells, QStringLiteral("Cells"));
    }

    if (va.showComment()) {
        if (va.commentTopLeft()) {
            const int fh = std::abs(canvas.font().Height * 8 / 10);
            const int left = pX() + origin.X - va.symRadius() / 8;
            const int lines = int(fComment.size());
            for (int i = 0; i < lines; ++i) {
                // Counts from the bottom so that the last line lies nearest the symbol and the
                // comment reads downwards. Three lines with fh 10 and a radius of 30 start 27, 17
                // and 7 above the symbol's position. A blank line draws nothing but keeps its gap.
                const int k = lines - 1 - i;
                place.topLeft(
                    fComment.at(i), left, pY() + origin.Y - va.symRadius() / 15 - k * fh - fh / 2);
            }
        } else {
            for (const QString &line : fComment)
                below(line, iiComment);
        }
    }

    if (va.showAddInfo())
        for (const QString &line : fAdditionalInfo)
            below(line, iiAddInfo);

    if (va.showAddress()) {
        if (va.showStreet()) {
            below(fAddressLine1, iiAddress1);
            below(fAddressLine2, iiAddress2);
        }
        if (va.showTown())
            below(fCity, iiCity);
        if (va.showCounty())
            below(fCounty, iiCounty);
        if (va.showCountry())
            below(fCountry, iiCountry);
        if (va.showZip())
            below(fZip, iiZip);
    }

    // An ethnicity of -1 stands for none entered and is not looked up.
    if (va.showEthnicity() && fEthnicity != -1)
        below(modelLookups().EthnicityFromID(fEthnicity), iiEthnicity);

    // Three characters or fewer, not counting outer blanks, are not taken as a health number.
    if (va.showHealthNum() && fHealthNum.trimmed().size() > 3)
        below(healthNumberPrefix(fHealthNumFormat) + fHealthNum
                  + (fHealthNumVerified ? QStringLiteral(" v") : QString()),
              iiHealthNum);

    if (va.ShowRiskInfo()) {
        // The findings below come back empty when a test was not done, so a switched-on test
        // without a result leaves no gap in the column.
        const TRiskInfoRec &risk = *fRiskInfoRec;
        if (va.ShowOophorectomy() && risk.Oophorectomy()) {
            QString text = QStringLiteral("Oophorectomy");
            if (risk.OophorectomyAge() > 0)
                text += QStringLiteral(" @ ") + ageToText(risk.OophorectomyAge(), canvas);
            below(text, iiOophorectomy);
        }
        if (va.ShowMSI())
            below(finding("MSI", risk.MSI()), iiMSI);
        if (va.ShowMMR())
            below(joinKnown({finding("MLH1", risk.MLH1()),
                             finding("MSH2", risk.MSH2()),
                             finding("MSH6", risk.MSH6()),
                             finding("CDKN2A", risk.CDKN2A())}),
                  iiMMR);
        if (va.ShowMelanoma())
            below(finding("CDKN2A", risk.CDKN2A()), iiMMR);
        // The three receptors share a line though each has its own switch. One that is off passes
        // an empty text, which joinKnown drops: ER positive and HER2 negative give "ER +ve, HER2
        // -ve".
        if (va.ShowER() || va.ShowPrR() || va.ShowHER2())
            below(joinKnown({va.ShowER() ? finding("ER", risk.ER()) : QString(),
                             va.ShowPrR() ? finding("PrR", risk.PR()) : QString(),
                             va.ShowHER2() ? finding("HER2", risk.HER2()) : QString()}),
                  iiReceptors);
        if (va.ShowGrade()) {
            switch (risk.IDCGrade()) {
            case bg1:
                below(QStringLiteral("IDC Grade I"), iiGrade);
                break;
            case bg2:
                below(QStringLiteral("IDC Grade II"), iiGrade);
                break;
            case bg3:
                below(QStringLiteral("IDC Grade III"), iiGrade);
                break;
            case bgUnknown:
                break;
            }
        }
        if (va.ShowBRCA())
            below(brcaText(risk), iiBRCA);
    }

    if (va.showUserFields()) {
        QStringList lines;
        // The fields are fetched by this individual's ID in the pedigree database. Being of kind
        // iiNull, they are wrapped to the column like other texts that are only shown.
        va.getSymbolStrings(getDBID(PedigreeDB), lines);
        for (const QString &line : lines)
            below(line, iiNull);
    }

    // Still -1 when nothing was written below the symbol.
    fStrWidth = place.widest;
    // The cursor already stands one line below the last text, and without the drawing origin, so a
    // reader of this value must add the origin itself.
    fLastStringY = place.y;
}

// Builds the hover text from the parts that the popup settings switch on, in a fixed order, and
// changes nothing in the individual. The canvas serves only to turn age codes into text.
QString TSymbol::getPopupText(TCanvas &canvas, bool includeNumber) const
{
    QString text;
    // An empty value drops its label as well, and the line break goes in front of a line and not
    // behind it, so the text neither starts nor ends with an empty line.
    auto addLine = [&text](const QString &label, const QString &value, bool afterTab) {
        if (value.isEmpty())
            return;
        if (!text.isEmpty())
            text += kCrLf;
        text += label;
        if (afterTab)
            text += kTab;
        text += value;
    };
    const TViewAttributes &va = settings();

    if (includeNumber || va.NamePopup()) {
        // The number and the name are appended directly, not through addLine, so that they stay
        // together on the first line, as in "[II:3] Name:" and the name.
        if (includeNumber)
            text += QStringLiteral(" [")
                    + (va.showRomanNumerals() && !fRomanNo.isEmpty() ? fRomanNo : fPtNo)
                    + QStringLiteral("] ");
        if (!fFirstName.isEmpty() || !fLastName.isEmpty())
            text += QStringLiteral("Name:") + kTab + fFirstName + QLatin1Char(' ') + fLastName;
    }

    if (va.DOBDOD()) {
        QString dates;
        if (dateGiven(*fDOB))
            dates = QStringLiteral("born ") + fDOB->AsString();
        if (dateGiven(*fDOD))
            dates += QStringLiteral(" died ") + fDOD->AsString();
        addLine(QString(), dates, true);
    }

    if (va.AddressPopup()) {
        addLine(QStringLiteral("Address:"), fAddressLine1, false);
        for (const QString &part : {fAddressLine2, fCity, fCounty, fCountry, fZip})
            addLine(QString(), part, true);
    }

    auto wrappedLines = [&](const QString &label, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        // A single blank as value keeps the heading, since addLine would skip an empty one.
        addLine(label, QStringLiteral(" "), true);
        QString joined;
        // The stored line ends are given up and the text is run together, so that wrapText can
        // break it afresh.
        for (const QString &line : lines)
            joined += line + QLatin1Char(' ');
        addLine(QString(), wrapText(joined), false);
    };
    if (va.PopupComment())
        wrappedLines(QStringLiteral("Comment:"), fComment);
    if (va.AddInfoPopup())
        wrappedLines(QStringLiteral("Additional information:"), fAdditionalInfo);

    if (va.ExtraPopup() && !fPopupInfo.isEmpty()) {
        addLine(QStringLiteral("Details:"), QStringLiteral(" "), true);
        for (const QString &line : fPopupInfo)
            addLine(QString(), line, true);
    }

    if (va.TestPopup())
        for (const auto &result : fTestResults)
            addLine(QString(), result->ttResultOutput, true);

    if (va.ManifPopup()) {
        // The hover text says in words whether a diagnosis is confirmed and, unlike the drawing,
        // does not ask the ShowConfirmations setting.
        auto mark = [](int status) {
            return status == 2 ? QStringLiteral("(confirmed)") : QStringLiteral("(not confirmed)");
        };
        for (const auto &diagnosis : fManifestations) {
            const TManifestationStatuses &status = diagnosis->ManifestationStatus();
            const QString description = diseaseDescription(diagnosis->ID());
            const int age1 = status.getAgeDiagnosed(1);
            // A diagnosis without a known age is still listed by its description, whatever
            // showFullDiag says for the drawing.
            if (age1 < 1) {
                addLine(QString(), description, true);
                continue;
            }
            const int age2 = status.getAgeDiagnosed(2);
            addLine(QString(),
                    diagnosisText(description,
                                  ageToText(age1, canvas),
                                  mark(status.getConfirmationStatus(1)),
                                  age2 > 0 ? ageToText(age2, canvas) : QString(),
                                  mark(status.getConfirmationStatus(2))),
                    true);
        }
    }
    return text;
}

// Returns one record of 18 fields for the letter templates, which can be told apart only by their
// position. It may stop to ask the user for a missing ID; the answer goes into the record but is
// not stored in the individual.
QString TSymbol::getSymbolString(bool *cancelled) const
{
    if (cancelled)
        *cancelled = false;
    QString id = fIndividualID;
    if (id.isEmpty()) {
        const std::optional<QString> answer = inputDialogOrCancel(
            QStringLiteral("Output for forms"),
            QStringLiteral("Please enter the ID for ") + fFirstName + QLatin1Char(' ') + fLastName,
            QString());
        // Cancelling does not end the method: the record is still built, with an empty ID, and
        // only the flag tells the caller. Confirming an empty answer also leaves the ID empty but
        // is not reported as cancelled.
        if (answer)
            id = *answer;
        else if (cancelled)
            *cancelled = true;
    }

    QStringList address;
    // Empty parts are left out so that the joined address has no bare separators. The zip is not
    // included because it has a field of its own.
    for (const QString &part : {fAddressLine1, fAddressLine2, fCity, fCounty, fCountry})
        if (!part.isEmpty())
            address << part;

    QStringList descriptions;
    QStringList dates;
    QStringList hospitals;
    // The three lists grow by one entry for each diagnosis, empty ones included, so the second
    // description, date and hospital belong together. Skipping an empty entry would shift the
    // later ones.
    for (const auto &diagnosis : fManifestations) {
        const TManifestationStatuses &status = diagnosis->ManifestationStatus();
        descriptions << diseaseDescription(diagnosis->ID());
        const TRezuzDate *date = status.getDateDiagnosed(1);
        dates << (date ? date->AsString() : QString());
        hospitals << status.getHospital(1);
    }

    // The states not named here are reported as "No" in the living field.
    const bool living =
        fIndState == IndStateUnknown || fIndState == Alive || fIndState == Pregnancy;
    // The order is the format of the record. A field without a value must still take its place, as
    // the empty last one does, or those behind it would move up.
    const QStringList items{id,
                            formatDateTime(shortDateFormat(), clockNow()),
                            fHealthNum,
                            fLastName,
                            fFirstName,
                            fMaidenName,
                            sexToText(fSex),
                            delimitedText(address, QLatin1Char('|')),
                            delimitedText(address, QLatin1Char(',')),
                            fZip,
                            fDOB->AsString(),
                            fDOD->AsString(),
                            living ? QStringLiteral("Yes") : QStringLiteral("No"),
                            descriptions.join(QLatin1Char(';')),
                            dates.join(QLatin1Char(';')),
                            hospitals.join(QLatin1Char(';')),
                            delimitedText(fComment, QLatin1Char('|')),
                            QString()};
    // The fields are parted by the not sign, U+00AC, which keeps them distinct from the bars,
    // commas and semicolons used inside them.
    return delimitedText(items, QChar(0x00AC));
}
