#include "model/uPedigreeBox.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTextFit.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The informants' identifiers are padded to line up under the longest one, with
// no more blanks than this.
constexpr int kMaxSourcePadding = 44;

// A picture as large as the screen for measuring; this size when there is no screen.
constexpr int kFallbackScreenWidth = 1920;
constexpr int kFallbackScreenHeight = 1080;

QString dateText(const TRezuzDate &date)
{
    return date.isNull() ? QString() : date.AsString();
}

// The settings' scale is the drawing scale of everything measured while the box is
// drawn; it goes back even when a look-up inside the drawing throws.
class TScaleGuard
{
public:
    TScaleGuard(TViewAttributes &settings, float scale)
        : fSettings(settings)
        , fSaved(settings.scaling())
    {
        fSettings.setScaling(scale);
    }
    ~TScaleGuard() { fSettings.setScalingUnchecked(fSaved); }
    TScaleGuard(const TScaleGuard &) = delete;
    TScaleGuard &operator=(const TScaleGuard &) = delete;

private:
    TViewAttributes &fSettings;
    float fSaved;
};

// The lines of the family comment: cut at each carriage return, the line feed that
// follows it dropped. A carriage return without a line feed still ends its line and
// loses nothing of the next one.
QStringList commentLines(const QString &comment)
{
    QStringList lines = comment.split(QLatin1Char('\r'));
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1Char('\n')))
            lines[i].remove(0, 1);
    return lines;
}

// One line of the box's columns, in the font it is written in.
struct TBoxLine
{
    int column = 0; // 0 left, 1 middle, 2 right
    QString text;
    TFont font;
    int width = 0; // measured in that font
};

} // namespace

TPedigreeBox::TPedigreeBox()
{
    fVisible = false;
}

TPedigreeBox::~TPedigreeBox() = default;

bool TPedigreeBox::getIsVisible() const
{
    return fVisible;
}

void TPedigreeBox::refresh() {}

void TPedigreeBox::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    if (alreadyPrinted || basePedigree == nullptr || !settings().displayPedigreeDescription())
        return;
    if (outputType != oPrinter && outputType != oPrintPreview && outputType != oTrial)
        return;

    TViewAttributes &settings = ::settings();
    TPedigree &ped = *basePedigree;
    const bool trial = outputType == oTrial;
    {
        const TScaleGuard scale(settings, outputType == oPrinter ? 1.0f : PreviewScale);
        canvas.setBkMode(bkTransparent);

        TFont working;
        const auto useFont = [&](const TFont &font) {
            settings.ScaleFont(working, font);
            if (!settings.OutputInColour())
                working.Color = clBlack;
            canvas.setFont(working);
        };
        const auto fontHeight = [&canvas] { return std::abs(canvas.font().Height); };

        // Where the box goes. The correction converts screen positions to the
        // output's resolution.
        const int ppi = settings.pixelsPerInch();
        int c = 0;
        if (settings.correction() == 0) {
            c = pX() + xOffset;
            topBox = ppi * yOffset / 25;
        } else {
            const int screen = TViewAttributes::screenPixelsPerInch();
            c = pX() * ppi / screen + xOffset;
            topBox = pY() * ppi / screen + ppi * yOffset / 25;
        }
        if (centre)
            c = canvasWidth / 2 + xOffset;

        // The items and whether each is shown: its setting on and its value not blank.
        struct TItem
        {
            bool shown;
            QString text;
        };
        const auto item = [](bool setting, const QString &label, const QString &value) {
            return TItem{setting && !value.trimmed().isEmpty(), label + value};
        };
        TRezuzDate today;
        today.setAsDateTime(clockToday());

        const TItem number =
            item(settings.pedNum(), QStringLiteral("Pedigree number: "), ped.PedigreeNumber());
        const TItem created = item(
            settings.pedCreated(), QStringLiteral("Date created: "), dateText(ped.DateCreated()));
        const TItem size = item(settings.pedSize(),
                                QStringLiteral("Pedigree size: "),
                                QString::number(ped.numSymbols()));
        const TItem consanguinity =
            item(settings.consangShown(),
                 QStringLiteral("Consanguinity: "),
                 settings.consangShown() ? ped.anyConsanguinity() : QString());
        const TItem name = item(settings.pedName(), QStringLiteral("Pedigree name: "), ped.name());
        const TItem createdBy =
            item(settings.pedCreatedBy(),
                 QStringLiteral("Created by: "),
                 ped.CreatedBy().isEmpty() ? QString() : getUserName(ped.CreatedBy()));
        const TItem reviewDate =
            item(settings.pedReview(), QStringLiteral("Review date: "), dateText(ped.ReviewDate()));
        const TItem reviewBy =
            item(settings.pedReviewBy(), QStringLiteral("Review by: "), ped.ReviewBy());
        const TItem reviewReason = item(
            settings.pedReviewReason(), QStringLiteral("Reason for review: "), ped.ReviewReason());
        const TItem ethnicities = item(settings.ethnic(),
                                       QStringLiteral("Ethnicities: "),
                                       settings.ethnic() ? ped.listEthnicities() : QString());
        const TItem printed =
            item(settings.pedDatePrinted(), QStringLiteral("Date printed: "), today.AsString());
        const TItem updated = item(settings.pedUpdated(),
                                   QStringLiteral("Date last updated: "),
                                   dateText(ped.UpdatedDate()));
        const TItem updatedBy =
            item(settings.pedUpdatedBy(),
                 QStringLiteral("Updated by: "),
                 ped.DBUpdated() ? currentUser().Name() : getUserName(ped.UpdatedBy()));

        // The lines of the three columns (0 left, 1 middle, 2 right), each with the
        // font it is written in.
        useFont(settings.subHeadingFont());
        const TFont subHeading = canvas.font();
        const int m = fontHeight() / 2;
        std::vector<TBoxLine> lines;
        const auto add = [&](int column, const TItem &added) {
            if (added.shown)
                lines.push_back({column, added.text, canvas.font()});
        };
        for (const TItem *left : {&number, &created, &size, &consanguinity})
            add(0, *left);
        for (const TItem *centred :
             {&name, &createdBy, &reviewDate, &reviewBy, &reviewReason, &ethnicities})
            add(1, *centred);
        for (const TItem *righted : {&printed, &updated, &updatedBy})
            add(2, *righted);

        if (settings.infoSrc()) {
            const TPedigreeSourceDetails &sources = ped.DetailsOfSources();
            if (sources.num() == 0) {
                add(2, item(true, QStringLiteral("Source(s): "), QStringLiteral("Not known")));
            } else {
                canvas.font().Color = settings.OutputInColour() ? settings.SrcTxtColour() : clBlack;
                // The informants found in the family, with the longest identifier.
                std::vector<const TSymbol *> informants;
                int longest = 0;
                for (int i = 0; i < sources.num(); ++i) {
                    const int index =
                        ped.symbolIndexFromDBID(sources.getSource(i)->SourceID(), false);
                    const TSymbol *symbol = index >= 0 ? ped.getSymbol(index) : nullptr;
                    informants.push_back(symbol);
                    if (symbol != nullptr)
                        longest = std::max(longest, int(symbol->generalID().size()));
                }
                bool first = true;
                for (int i = 0; i < sources.num(); ++i) {
                    // Each informant is written smaller than the one before.
                    canvas.font().Height = canvas.font().Height * 2 / 3;
                    canvas.font().Style = fsBold;
                    const TSymbol *symbol = informants[std::size_t(i)];
                    if (symbol == nullptr)
                        continue;
                    QString text = symbol->generalID();
                    if (first) {
                        const int padding = std::min(kMaxSourcePadding, longest - int(text.size()));
                        text = QStringLiteral("Source(s): ")
                               + QString(std::max(0, padding), QLatin1Char(' ')) + text;
                        first = false;
                    }
                    add(2, TItem{true, text});
                    // The permission belongs under its informant's line; an informant
                    // not found in the family gets none, so it is not read as another's.
                    if (sources.getSource(i)->SourceKind() == pskIndPermissionOK) {
                        canvas.font().Height = canvas.font().Height * 3 / 5;
                        canvas.font().Style &= ~TFontStyles(fsBold);
                        add(2, TItem{true, QStringLiteral("(permission given to pass on)")});
                    }
                }
            }
        }

        // The width: three times half of the widest line with a margin, so that each
        // column has room for its own lines. A box too wide for the page is narrowed
        // and still centred.
        int widest = 0;
        for (TBoxLine &line : lines) {
            canvas.font() = line.font;
            line.width = canvas.textWidth(line.text);
            widest = std::max(widest, line.width);
        }
        canvas.font() = subHeading;
        const int halfWidth = ((10 * m + widest) * 3) / 2;
        leftX = c - halfWidth;
        rightX = c + halfWidth;
        if (leftX < m) {
            rightX -= m - leftX;
            leftX = m;
        }
        const int middle = (rightX - leftX) / 2 + leftX;
        const int inner = std::max(0, rightX - leftX - 2 * m);
        // On a page, a line side by side may take a third of the inside less a margin, which
        // keeps the columns apart. When one does not fit there, every line takes a row of its
        // own across the whole box, cut with an ellipsis where even that is too narrow.
        const bool onPage = canvasWidth > 0;
        const int columnWidth = inner / 3 - m;
        const bool sideBySide = fFollowedLayout.value_or(
            !onPage || std::all_of(lines.cbegin(), lines.cend(), [&](const TBoxLine &line) {
                return line.width <= columnWidth;
            }));
        fLinesSideBySide = sideBySide;
        const auto fitted = [&](const QString &text) {
            return onPage ? elidedToWidth(canvas, text, inner) : text;
        };

        useFont(settings.headingFont());
        if (!trial && !settings.heading().isEmpty()) {
            canvas.setTextAlign(taCenter | taTop);
            canvas.textOut(middle, topBox + m, fitted(settings.heading()));
        }
        const int y0 = topBox + 2 * m + fontHeight();

        int lowest = y0;
        int y = y0;
        int column = 0;
        for (const TBoxLine &line : lines) {
            if (sideBySide && line.column != column) {
                column = line.column;
                y = y0;
            }
            canvas.font() = line.font;
            if (!trial) {
                if (!sideBySide) {
                    canvas.setTextAlign(taLeft | taTop);
                    canvas.textOut(leftX + m, y, fitted(line.text));
                } else if (line.column == 0) {
                    canvas.setTextAlign(taLeft | taTop);
                    canvas.textOut(leftX + m, y, line.text);
                } else if (line.column == 1) {
                    canvas.setTextAlign(taCenter | taTop);
                    canvas.textOut(middle, y, line.text);
                } else {
                    canvas.setTextAlign(taRight | taTop);
                    canvas.textOut(rightX - m, y, line.text);
                }
            }
            y += fontHeight() + m;
            lowest = std::max(lowest, y);
        }
        canvas.font() = subHeading;

        y = lowest;
        if (settings.pedComment() && !ped.Comment().isEmpty()) {
            canvas.setTextAlign(taCenter | taTop);
            for (const QString &line : commentLines(ped.Comment())) {
                if (!trial)
                    canvas.textOut(middle, y, fitted(line));
                y += fontHeight();
            }
        }
        bottomBox = y + m;

        if (settings.drawPedigreeBox() && !trial) {
            const TColor savedColour = canvas.pen().Color;
            canvas.pen().Width = settings.boxLineWidth();
            canvas.pen().Color = settings.pedBoxColour();
            drawOutline(canvas, {leftX, topBox, rightX, bottomBox});
            canvas.pen().Color = savedColour;
        }

        fObjectRect = {leftX, topBox, rightX, bottomBox};
        if (!trial)
            alreadyPrinted = true;
    }
    TDrawnBox::Draw(canvas, outputType, prelim);
}

int TPedigreeBox::estimatedHeight(TCanvas &canvas) const
{
    const TFont saved = canvas.font();
    canvas.setFont(settings().headingFont());
    const int heading = std::abs(canvas.font().Height);
    canvas.setFont(settings().subHeadingFont());
    const int subHeading = std::abs(canvas.font().Height);
    canvas.font() = saved;
    return heading + 4 * subHeading;
}

void TPedigreeBox::getSize(int &boxWidth, int &boxHeight)
{
    QSize screenSize(kFallbackScreenWidth, kFallbackScreenHeight);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            screenSize = screen->size();
    QImage picture(screenSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        TPainterCanvas canvas(&picture);
        // Measuring is not printing: the flag stays as it was, or the page printed
        // next would lose its box.
        const bool printed = alreadyPrinted;
        alreadyPrinted = false;
        try {
            Draw(canvas, oPrinter, false);
        } catch (...) {
            alreadyPrinted = printed;
            throw;
        }
        alreadyPrinted = printed;
    }
    boxWidth = rightX - leftX;
    boxHeight = bottomBox - topBox;
}

TPedigreeBox &pedigreeBox()
{
    static TPedigreeBox box;
    return TScopedInstance<TPedigreeBox>::installedOr(box);
}
