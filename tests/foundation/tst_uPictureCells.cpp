#include "foundation/uPictureCells.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPicture>
#include <QPolygon>
#include <QTextDocument>
#include <QTextOption>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The cells: three columns and two rows over a picture of 600 x 400 pixels.
const std::vector<int> kLefts{0, 200, 400};
const std::vector<int> kTops{0, 200};

/** What the drawing records, on a picture of 600 x 400 pixels. */
QPicture recorded(const std::function<void(QPainter &)> &draw)
{
    QPicture picture;
    QPainter painter(&picture);
    draw(painter);
    painter.end();
    picture.setBoundingRect(QRect(0, 0, 600, 400));
    return picture;
}

/**
 * Something on every cell and across every line between cells: thin and thick lines, a dashed
 * one, one that reaches over only by its pen's width, figures, a turned text, texts over the lines
 * between cells, a clip that is set and taken away, and an image.
 */
void drawFigures(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(10, 10, 590, 390);
    painter.setPen(QPen(Qt::darkBlue, 5, Qt::DashLine));
    painter.drawLine(30, 198, 570, 203);
    // Its pen reaches two pixels into the next column.
    painter.setPen(QPen(Qt::black, 6));
    painter.drawLine(198, 100, 198, 140);
    painter.setPen(QPen(Qt::red, 3));
    painter.setBrush(Qt::yellow);
    painter.drawEllipse(QRect(170, 150, 60, 90));
    painter.drawRect(QRect(380, 20, 40, 360));
    painter.drawPolygon(QPolygon({QPoint(100, 300), QPoint(300, 250), QPoint(250, 390)}));
    QPainterPath arc;
    arc.moveTo(50, 100);
    arc.cubicTo(300, -50, 350, 350, 560, 120);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::darkGreen);
    painter.drawText(QPoint(170, 60), QStringLiteral("Across the first line"));
    painter.drawText(QPoint(350, 205), QStringLiteral("Under the corner P312"));
    painter.save();
    painter.translate(405, 300);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), QStringLiteral("Turned text"));
    painter.restore();
    painter.setClipRect(QRect(0, 0, 210, 400));
    painter.fillRect(QRect(190, 330, 40, 40), Qt::magenta);
    painter.setClipping(false);
    painter.fillRect(QRect(190, 280, 40, 20), Qt::cyan);
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::blue);
    painter.drawImage(QRect(390, 190, 24, 24), image);
}

/**
 * Names whose letters the font lacks, drawn from a fallback face that stands taller than the
 * font, over the lines between cells, one of them turned.
 */
void drawFallbackTexts(QPainter &painter)
{
    const struct
    {
        const char *family;
        int pixels;
        QPoint at;
        const char *text;
    } texts[] = {
        {"Liberation Sans", 13, {150, 195}, "فاطمة الزهراء"},
        {"Caladea", 15, {350, 110}, "שרה כהן"},
        {"Liberation Serif", 17, {120, 210}, "Ann 王小明"},
        {"Liberation Sans", 11, {390, 204}, "Ωmega ∑ ≠ ✓"},
    };
    for (const auto &t : texts) {
        QFont font(QString::fromLatin1(t.family));
        font.setPixelSize(t.pixels);
        painter.setFont(font);
        painter.drawText(t.at, QString::fromUtf8(t.text));
    }
    painter.translate(205, 380);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), QString::fromUtf8("Turned فاطمة"));
}

/**
 * A note justified flush on both sides, as the drawing writes one: a document laid out on the
 * picture, its lines over the lines between cells, a word in bold in the first line.
 */
void drawJustifiedNote(QPainter &painter)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignJustify);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    QString html = QStringLiteral("<p align=\"justify\">alpha <b>bravo</b> ");
    const QStringList words = QStringLiteral("charlie delta echo foxtrot golf hotel india juliett "
                                             "kilo lima mike november oscar papa")
                                  .split(QLatin1Char(' '));
    for (int i = 0; i < 60; ++i)
        html += words[i % words.size()] + QLatin1Char(' ');
    html += QStringLiteral("end</p>");
    document.setHtml(html);
    document.documentLayout()->setPaintDevice(painter.device());
    document.setTextWidth(330);
    painter.translate(130, 150);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}

/**
 * The cell's area of the picture as a printer shows it, scaled and shifted by fractions of a
 * pixel: the whole picture played under the cell's clip, or only the given part of it.
 */
QImage cellShown(const QPicture &played, int column, int row)
{
    constexpr double kScale = 2.37;
    const int right = column + 1 < int(kLefts.size()) ? kLefts[std::size_t(column) + 1] : 600;
    const int bottom = row + 1 < int(kTops.size()) ? kTops[std::size_t(row) + 1] : 400;
    const QRectF cell(QPointF(kLefts[std::size_t(column)], kTops[std::size_t(row)]),
                      QPointF(right, bottom));
    QImage image(int(cell.width() * kScale) + 1,
                 int(cell.height() * kScale) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRectF(QPointF(0, 0), cell.size() * kScale));
    painter.translate(-cell.left() * kScale + 0.3, -cell.top() * kScale + 0.6);
    painter.scale(kScale * played.logicalDpiX() / image.logicalDpiX(),
                  kScale * played.logicalDpiY() / image.logicalDpiY());
    QPicture copy = played;
    copy.play(&painter);
    return image;
}

} // namespace

// Pixel for pixel, each cell's part shows what the whole picture shows there.
TEST(PictureCells, eachCellShowsWhatTheWholePictureShowsThere)
{
    const struct
    {
        const char *what;
        void (*draw)(QPainter &);
    } cases[] = {
        {"lines, figures, texts, a clip and an image", drawFigures},
        {"texts from a fallback face", drawFallbackTexts},
        {"a justified note", drawJustifiedNote},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QPicture whole = recorded(c.draw);
        const TPictureCells cells(whole, kLefts, kTops);
        ASSERT_EQ(cells.columns(), 3u);
        ASSERT_EQ(cells.rows(), 2u);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
                const QImage expected = cellShown(whole, column, row);
                const QImage shown =
                    cellShown(cells.cell(std::size_t(column), std::size_t(row)), column, row);
                EXPECT_TRUE(shown == expected);
            }
    }
}

TEST(PictureCells, aCellHoldsOnlyWhatMayTouchIt)
{
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.drawLine(0, 0, 10, 10);
        for (int i = 0; i < 200; ++i)
            painter.drawText(QPoint(450, 250 + i % 100), QStringLiteral("far away %1").arg(i));
    }
    const TPictureCells cells(picture, kLefts, kTops);
    EXPECT_LT(cells.cell(0, 0).size() * 20, picture.size());
    EXPECT_GT(cells.cell(2, 1).size() * 2, picture.size());
    EXPECT_EQ(cells.cell(1, 1).size(), 0u) << "nothing meets the middle of the lower row";
}
