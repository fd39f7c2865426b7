// Dates and ages are typed by users, read from families stored in any of the four date orders
// and from questionnaires: any text must read as a date, an age code or an error, in every
// order, and what a date shows must read again.
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the workstation's format; the rest is the text.
    static const std::pair<const char *, char> formats[] = {{"DD/MM/YYYY", '/'},
                                                            {"MM/DD/YYYY", '/'},
                                                            {"YYYY-MM-DD", '-'},
                                                            {"YYYYMMDD", '/'},
                                                            {"D.M.YY", '.'}};
    const auto &[format, separator] = formats[data[0] % std::size(formats)];
    const TDateFormatGuard guard(QString::fromLatin1(format), QLatin1Char(separator));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    for (const eDateTypes order : {dtUSA, dtUK, dtEuropean, dtStandard}) {
        TRezuzDate date;
        {
            const TDateFormatGuard own;
            date.setLocale(order);
        }
        date.setAllowFutureDates(true);
        date.setAsString(text);
        (void)date.AsYear();
        if (date.error() || date.isNull())
            continue;
        // Shown in the workstation's form and read again, as a form does with what it shows.
        TRezuzDate back;
        back.setAllowFutureDates(true);
        back.setAsString(date.AsString());
        (void)back;
    }

    const int code = textToAgeCode(text);
    (void)ageToText(code);
    (void)ageCodeYears(code);
    QString questionnaire = text;
    TDateCertainties certainty;
    (void)checkDateText(questionnaire, certainty, true);
    (void)markUncertainDateParts(text, certainty);
    (void)questionMarksToOnes(text);
    if (!text.isEmpty()) {
        QString expanded = text;
        expandTwoDigitYear(expanded, data[0] % text.size());
    }
    return 0;
}
