/*
 * Turns the display settings of a TViewAttributes into a style text and back, and keeps named
 * styles in fStyles, which is saved after each change made here. One table of slots drives both
 * directions: storing walks it to write the settings, applying walks it to read them, so the two
 * cannot disagree on order. Storing checks the name and the values before it touches the list.
 * Applying parses the whole text first and changes settings afterwards, so a text that cannot be
 * read leaves them as they were. Names are matched without regard to case throughout.
 */
#include "foundation/uAttributes.h"

#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"

#include <QList>

#include <array>
#include <optional>

// A style is one line of "styles.txt": the style's name, "=", the style text. The style text
// holds 99 slots without separators: a flag is one character, a text (numbers and colours as
// decimal text) stands between two U+00AC.

namespace {

// Opens and closes each slot that is not a flag. A value holding this character would end its slot
// early and shift all that follow, which is why StoreStyle refuses it.
const QChar kSlotMark(0x00AC);

QString styleTitle()
{
    return QStringLiteral("Display styles");
}

void tellStyle(const QString &instruction, const QString &content)
{
    showMessageDialog(styleTitle(), instruction, content, cbOK, 0, tiWarning);
}

/** The entry of that name, compared without regard to case; -1 when none. */
int indexOfStyle(const QStringList &styles, const QString &name)
{
    // The name is what stands before the first "="; an entry without "=" counts as a name as a
    // whole. If two entries share a name, the first one is found.
    for (int n = 0; n < styles.size(); ++n)
        if (styles[n].section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return -1;
}

// Either character alone counts, as a style has to stay on one line.
bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

/** The 99 slots of a style text, in order, each naming the setting it carries. */
struct TStyleSlots
{
    // The kind decides how a slot is written and which member pointer of TSlot is set. A font
    // takes two slots, one for its name and one for its size, both pointing to the same TFont.
    enum TSlotKind { skFlag, skText, skNumber, skFontName, skFontSize };

    // The pointer that belongs to the kind is set and the others stay null, so the kind must be
    // looked at before one is followed. The helpers below fill the fields by position: reordering
    // the fields means changing the helpers too.
    struct TSlot
    {
        TSlotKind kind;
        bool TViewAttributes::*flag = nullptr;
        QString TViewAttributes::*text = nullptr;
        int TViewAttributes::*number = nullptr;
        TFont TViewAttributes::*font = nullptr;
    };

    static TSlot flag(bool TViewAttributes::*member) { return {skFlag, member}; }
    static TSlot text(QString TViewAttributes::*member) { return {skText, nullptr, member}; }
    static TSlot number(int TViewAttributes::*member)
    {
        return {skNumber, nullptr, nullptr, member};
    }
    // Name first, then size: this order is part of the stored format.
    static std::array<TSlot, 2> font(TFont TViewAttributes::*member)
    {
        return {TSlot{skFontName, nullptr, nullptr, nullptr, member},
                TSlot{skFontSize, nullptr, nullptr, nullptr, member}};
    }

    // A slot is known by its position alone, so this order is the format of the styles already
    // stored. A slot put in the middle would make older texts be read into the wrong settings. One
    // added at the end is harmless to them, as applyStyleText leaves settings alone that the text
    // does not reach.
    static const QList<TSlot> &slots()
    {
        using A = TViewAttributes;
        // Built once, on the first call, and shared by all later ones.
        static const QList<TSlot> table = [] {
            QList<TSlot> t;
            for (bool A::*member : {&A::fShowFirstName,   &A::fShowLastName,    &A::fShowPreviousName,
                                    &A::fShowMaiden,      &A::fShowKnownAs,     &A::fShowDOD,
                                    &A::fShowDOB,         &A::fShowAge,         &A::fShowCurrentAge,
                                    &A::fShowAgeUpR,      &A::fShowDiagAge,     &A::fShowTestResults,
                                    &A::fShowTestDate,    &A::fShowIDs,         &A::fShowDBID,
                                    &A::fShowAccession,   &A::fShowGivenID,     &A::fShowExternalID,
                                    &A::fShowSeqNum,      &A::fShowRomanNumerals, &A::fShowSampleNum,
                                    &A::fShowEthnicity,   &A::fShowHealthNum,   &A::fShowSampleDetails,
                                    &A::fSuggestPedID,    &A::fShowComment,     &A::fShowAddInfo,
                                    &A::fShowAddress})
                t << flag(member); // 0-27
            t << text(&A::fManifestationListHeading); // 28
            for (bool A::*member : {&A::fShowManifestationDescriptions,
                                    &A::fShowManifestationsDetails,
                                    &A::fDrawManifestationBox,
                                    &A::fDrawHapotypeBox,
                                    &A::fDrawPedigreeBox,
                                    &A::fShowRomanNumeralsOnPrintout})
                t << flag(member); // 29-34
            t << text(&A::fHeading); // 35
            for (bool A::*member :
                 {&A::fDisplayPedigreeDescription, &A::fDisplayAcrossTop, &A::fPedUpdated,
                  &A::fPedReviewBy,                &A::fPedComment,       &A::fPedCreatedBy,
                  &A::fPedNum,                     &A::fPedSize,          &A::fPedCreated,
                  &A::fPedReview,                  &A::fPedReviewReason,  &A::fPedName,
                  &A::fPedUpdatedBy,               &A::fPedDatePrinted,   &A::fShowUserFields,
                  &A::fCheckSpacing,               &A::fPropSpacing,      &A::fShowGeneticMarkers})
                t << flag(member); // 36-53
            // Two slots a font, so six fonts fill twelve slots.
            for (TFont A::*member : {&A::fOriginalTextFont,
                                     &A::fOriginalMarkersFont,
                                     &A::fOriginalManifestationsFont,
                                     &A::fOriginalPedigreeCommentFont,
                                     &A::fOriginalHeadingFont,
                                     &A::fOriginalSubHeadingFont})
                for (const TSlot &slot : font(member))
                    t << slot; // 54-65
            t << flag(&A::fShowFullDiag) << flag(&A::fShowConfirmations); // 66-67
            for (const TSlot &slot : font(&A::fOriginalPopupTextFont))
                t << slot; // 68-69
            for (bool A::*member : {&A::fUsePopup,
                                    &A::fPopupComment,
                                    &A::fAddInfoPopup,
                                    &A::fAddressPopup,
                                    &A::fExtraPopup,
                                    &A::fTestPopup,
                                    &A::fNamePopup,
                                    &A::fPrintPopup})
                t << flag(member); // 70-77
            // A flag stands between numbers here. With colours 255, 0 and 0 and the flag set,
            // slots 78 to 81 read ¬255¬1¬0¬¬0¬.
            t << number(&A::fPopupColour) << flag(&A::fManifPopup); // 78-79
            t << number(&A::fPopupGradientColour) << number(&A::fSrcTxtColour); // 80-81
            for (bool A::*member : {&A::fShowStreet,
                                    &A::fShowTown,
                                    &A::fShowCounty,
                                    &A::fShowCountry,
                                    &A::fShowZip,
                                    &A::fCommentTopLeft})
                t << flag(member); // 82-87
            for (int A::*member : {&A::fBoxLineWidth,
                                   &A::fSymLineWidth,
                                   &A::fRelLineWidth,
                                   &A::fHalfSymWidth,
                                   &A::fSepUnits,
                                   &A::fSibLineHt,
                                   &A::fHorzSep,
                                   &A::fVertSep})
                t << number(member); // 88-95
            // fPropSpacing also has slot 52. Slots are applied in order, so the value here wins
            // when the text reaches this far; a shorter text sets it from slot 52.
            t << flag(&A::fPropSpacing) << flag(&A::fSymbolUnitsAligned)
              << flag(&A::fUseHaplotypePatterns); // 96-98
            return t;
        }();
        return table;
    }

    /** The text of one slot as the settings hold it, before the marks are put round it. */
    static QString value(const TViewAttributes &a, const TSlot &slot)
    {
        switch (slot.kind) {
        case skFlag:
            return a.*slot.flag ? QStringLiteral("1") : QStringLiteral("0");
        case skText:
            return a.*slot.text;
        case skNumber:
            return QString::number(a.*slot.number);
        case skFontName:
            return (a.*slot.font).Name;
        case skFontSize:
            return QString::number((a.*slot.font).size());
        }
        return QString();
    }

    // The number is used for number and font size slots, the value for the others. The caller has
    // to have parsed the number already, as nothing is checked here.
    static void apply(TViewAttributes &a, const TSlot &slot, const QString &value, int number)
    {
        switch (slot.kind) {
        case skFlag:
            // Any character other than "0" switches the flag on.
            a.*slot.flag = value != QStringLiteral("0");
            break;
        case skText:
            a.*slot.text = value;
            break;
        case skNumber:
            a.*slot.number = number;
            break;
        case skFontName:
            (a.*slot.font).Name = value;
            break;
        case skFontSize:
            (a.*slot.font).setSize(number);
            break;
        }
    }
};

// Flags go in bare and the rest between marks, so a set flag, a cleared one and the text "Signs"
// give 10¬Signs¬. Two marked slots in a row give two marks together, as in ¬Arial¬¬10¬. Values are
// not checked for marks here; StoreStyle does that before it calls this.
QString TViewAttributes::currentStyleToString() const
{
    QString text;
    for (const TStyleSlots::TSlot &slot : TStyleSlots::slots()) {
        const QString value = TStyleSlots::value(*this, slot);
        if (slot.kind == TStyleSlots::skFlag)
            text += value;
        else
            text += kSlotMark + value + kSlotMark;
    }
    return text;
}

// A text that ends early is accepted: the slots it lacks keep their present settings, and an empty
// text changes nothing and still gives true. Whatever follows the last slot is ignored. False
// means an unclosed mark or a number that cannot be read, with no setting changed.
bool TViewAttributes::applyStyleText(const QString &text)
{
    // What was read for one slot, held back until the whole text has proved readable. The number
    // stays 0 for slots that carry none.
    struct TRead
    {
        QString value;
        int number = 0;
    };
    const QList<TStyleSlots::TSlot> &slots = TStyleSlots::slots();
    QList<TRead> read;
    qsizetype pos = 0;
    // Every slot is read and checked before any setting changes.
    while (pos < text.size() && read.size() < slots.size()) {
        // The count of slots read so far is also the index of the next one.
        const TStyleSlots::TSlot &slot = slots[read.size()];
        TRead slotRead;
        // A flag takes one character, whatever it is. Another slot that does not open with a mark
        // also takes up one character, but reads as empty: a text or font name becomes empty,
        // while a number fails the check below.
        if (slot.kind == TStyleSlots::skFlag || text[pos] != kSlotMark) {
            if (slot.kind == TStyleSlots::skFlag)
                slotRead.value = text[pos];
            ++pos;
        } else {
            // The search starts after the opening mark. With ¬12¬ opening at 5, the close is at 8,
            // two characters are taken from 6, and reading goes on at 9. In ¬¬ the value is empty.
            const qsizetype close = text.indexOf(kSlotMark, pos + 1);
            if (close < 0)
                return false;
            slotRead.value = text.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        }
        if (slot.kind == TStyleSlots::skNumber || slot.kind == TStyleSlots::skFontSize) {
            bool ok = false;
            // An empty value or one beyond the range of int fails here too.
            slotRead.number = slotRead.value.toInt(&ok);
            if (!ok)
                return false;
        }
        read << slotRead;
    }
    for (qsizetype n = 0; n < read.size(); ++n)
        TStyleSlots::apply(*this, slots[n], read[n].value, read[n].number);
    return true;
}

// The name ends at the first "=" wherever an entry is read, so a name holding one would be cut
// short and never found again. A refused name is reported to the user here, so callers need not do
// so.
bool TViewAttributes::checkStyleName(const QString &Name)
{
    if (!Name.isEmpty() && !Name.contains(QLatin1Char('=')) && !holdsLineBreak(Name))
        return true;
    tellStyle(QStringLiteral("The style cannot take this name"),
              QStringLiteral("A style's name must not be empty, and must not hold \"=\" or a "
                             "line break. Nothing was stored."));
    return false;
}

// All checks come before the list is changed, so a refusal leaves fStyles and the file as they
// were. True means that the style is in the list: a failed write is reported, but the entry stays
// and the result is still true.
bool TViewAttributes::StoreStyle(const QString &Name)
{
    if (!checkStyleName(Name))
        return false;
    for (const TStyleSlots::TSlot &slot : TStyleSlots::slots()) {
        const QString value = TStyleSlots::value(*this, slot);
        // Flags are written as 0 or 1 and numbers as digits, so in practice it is a text or a font
        // name that fails here.
        if (slot.kind != TStyleSlots::skFlag && (value.contains(kSlotMark) || holdsLineBreak(value))) {
            tellStyle(QStringLiteral("The style could not be stored"),
                      QStringLiteral("\"%1\" holds the sign \"%2\" or a line break, which a "
                                     "style cannot keep. Nothing was stored.")
                          .arg(value, kSlotMark));
            return false;
        }
    }
    const QString entry = Name + QLatin1Char('=') + currentStyleToString();
    // A name differing only in case replaces the old entry in its place, and the new spelling is
    // kept.
    const int index = indexOfStyle(fStyles, Name);
    if (index >= 0)
        fStyles[index] = entry;
    else
        fStyles << entry;
    if (!saveStyles())
        reportWriteFailure(stylesFileName());
    return true;
}

// An unknown name is passed over in silence, without writing the file. If the write fails, the
// style is still gone from the list.
void TViewAttributes::DeleteStyle(const QString &Name)
{
    const int index = indexOfStyle(fStyles, Name);
    if (index < 0)
        return;
    fStyles.removeAt(index);
    if (!saveStyles())
        reportWriteFailure(stylesFileName());
}

// False has two meanings: no such style, which is not reported here, or a stored text that cannot
// be read, which is.
bool TViewAttributes::SetCurrentStyle(const QString &Name)
{
    const int index = indexOfStyle(fStyles, Name);
    if (index < 0)
        return false;
    const QString &entry = fStyles[index];
    // Cut at the first "=", so that a heading may hold one itself. An entry without "=" gives an
    // empty text, which applies without changing anything.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const QString text = equals < 0 ? QString() : entry.mid(equals + 1);
    if (applyStyleText(text))
        return true;
    tellStyle(QStringLiteral("The style could not be applied"),
              QStringLiteral("The stored style \"%1\" cannot be read. The settings were not "
                             "changed.")
                  .arg(entry.section(QLatin1Char('='), 0, 0)));
    return false;
}

// Replaces what Items held; the names come in the order of fStyles, so positions in both lists
// agree.
void TViewAttributes::SetStyleListBox(QStringList &Items) const
{
    Items.clear();
    for (const QString &entry : fStyles)
        Items << entry.section(QLatin1Char('='), 0, 0);
}
