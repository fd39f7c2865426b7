#include "TDrawingFixtures.h"
#include "TFamilyConsistency.h"
#include "TGeneratedPedigree.h"
#include "TPdfPages.h"
#include "TPixelComparison.h"
#include "TPrintedThroughPreview.h"
#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uGraphics.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "window/forms/uOptionsForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPreviewForm.h"
#include "window/forms/uScaleDlg.h"
#include "window/uPedigreeObject.h"
#include "window/uPrintGeometry.h"
#include "window/uStructuredPedigree.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kRenderDpi = 20;

/** A black block of w x h screen pixels filling the whole drawing. */
QPicture blockDrawing(int w, int h)
{
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, w, h), Qt::black);
    }
    picture.setBoundingRect(QRect(0, 0, w, h));
    return picture;
}

/** The text of one page, as pdftotext lays it out. */
QString pdfText(const QString &file, int page)
{
    return pdfTextOf(file, page, true);
}

/** One page rendered in grey at kRenderDpi (or the resolution given). */
QImage pdfPage(const QString &file, int page, const QString &folder, int dpi = kRenderDpi)
{
    return renderedPdfPage(
        file, page, dpi, true, QDir(folder).filePath(QStringLiteral("page%1").arg(page)));
}

/**
 * The rectangle of the pixels darker than `threshold` (the drawing's black: 128; any ink, such
 * as small anti-aliased text: 240); empty when there are none.
 */
QRect darkArea(const QImage &image, const QRect &within = QRect(), int threshold = 128)
{
    QRect area;
    const QRect box = within.isNull() ? image.rect() : within.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                area |= QRect(x, y, 1, 1);
    return area;
}

/**
 * The text of a PDF file as pdftotext reads it, as a search finds it: Arabic letters come back in
 * their shaped (presentation) forms and ligatures as one character, the same letters under
 * Unicode's compatibility form; the marks pdftotext puts around right-to-left lines are left out.
 */
QString searchedText(const QString &file)
{
    static const QRegularExpression directionMarks(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    return pdfTextOf(file, 0, false)
        .normalized(QString::NormalizationForm_KC)
        .remove(directionMarks);
}

/** Millimetres on a page rendered at kRenderDpi. */
double rendered(double millimetres)
{
    return millimetres / 25.4 * kRenderDpi;
}

/**
 * Where the page outlines of a painted preview stand: the columns and the rows of pixels that are
 * mostly the outlines' green, each run of neighbours counted once.
 */
struct TPageEdges
{
    std::vector<int> across; // x of each vertical edge, left to right
    std::vector<int> down;   // y of each horizontal edge, top to bottom
};

TPageEdges pageEdges(const QImage &painted)
{
    const QRgb green = toQColor(32768).rgb();
    const auto edgesAlong = [&](bool vertical) {
        const int lines = vertical ? painted.width() : painted.height();
        const int length = vertical ? painted.height() : painted.width();
        std::vector<int> edges;
        int last = -2;
        for (int line = 0; line < lines; ++line) {
            int count = 0;
            for (int at = 0; at < length; ++at)
                count += (vertical ? painted.pixel(line, at) : painted.pixel(at, line)) == green;
            // A page outline is a straight line of at least a small page box's length.
            if (count >= 40) {
                if (line != last + 1)
                    edges.push_back(line);
                last = line;
            }
        }
        return edges;
    };
    return {edgesAlong(true), edgesAlong(false)};
}

/** The share of the whole that the parts before `upTo` make. */
double shareBefore(const std::vector<int> &parts, std::size_t upTo)
{
    int whole = 0;
    int before = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        whole += parts[i];
        before += i < upTo ? parts[i] : 0;
    }
    return whole > 0 ? double(before) / whole : 0.0;
}

} // namespace

class PreviewForm : public ::testing::Test
{
protected:
    PreviewForm()
    {
        scriptedPresenter().reset();
        fPrinter.setOutputFormat(QPrinter::PdfFormat);
        fPrinter.setOutputFileName(pdfFile());
        TPreviewForm::applyFirstPageLayout(fPrinter);
        fPrinter.setPageOrientation(QPageLayout::Landscape);
        fSettings.setDisplayPedigreeDescription(false);
        fSettings.setPrintPopup(false);
        TSymbol *ann = fPedigree.addSymbol();
        ann->setFirstName(QStringLiteral("Ann"));
        ann->setLastName(QStringLiteral("Oak"));
        TSymbol *bob = fPedigree.addSymbol();
        bob->setFirstName(QStringLiteral("Bob"));
        fPedigree.setPedigreeNumber(QStringLiteral("PRT-7"));
    }
    ~PreviewForm() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    QString pdfFile() const { return fFolder.filePath(QStringLiteral("printed.pdf")); }

    /** A preview of the drawing as the opener makes it, shown (without a window). */
    std::unique_ptr<TPreviewForm> makePreview(const QPicture &drawing, eOutput source = oScreen)
    {
        auto form = std::make_unique<TPreviewForm>(nullptr, fPrinter);
        form->basePedigree = &fPedigree;
        form->AssignMetafile(drawing, source);
        form->FormShow();
        return form;
    }

    /** One paint of the preview, as the form paints itself. */
    static void paint(TPreviewForm &form)
    {
        QPixmap surface(form.size());
        QPainter painter(&surface);
        form.FormPaint(painter);
    }

    int printsLogged() const
    {
        int n = 0;
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("recordUserAction")))
            n += call.actionKind == uaPrintPed;
        return n;
    }

    QTemporaryDir fFolder;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TPedigreeBox> fBox;
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    QPrinter fPrinter{QPrinter::HighResolution};
};

TEST_F(PreviewForm, MadeFittedWithThePageBoxInThePrintersProportions)
{
    auto form = makePreview(blockDrawing(300, 200));
    const QSizeF page = fPrinter.pageRect(QPrinter::DevicePixel).size();
    EXPECT_NEAR(form->printerWidthHeightRatio(), page.width() / page.height(), 1e-6);
    EXPECT_EQ(form->boxHeight(), form->height() - 135);
    EXPECT_EQ(form->boxWidth(), int(form->boxHeight() * form->printerWidthHeightRatio()));
    EXPECT_EQ(form->sPageWidth(), form->boxWidth());
    EXPECT_TRUE(form->fittedToPage());
    EXPECT_FALSE(form->action("FitAction")->isEnabled());
    EXPECT_TRUE(form->action("ShowAction")->isEnabled());
    const int ppi = TViewAttributes::screenPixelsPerInch();
    EXPECT_EQ(form->metafileSize(), QSize(300 * 2540 / ppi, 200 * 2540 / ppi));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Print preview"));
}

TEST_F(PreviewForm, ActionsCaptionsAndShortcuts)
{
    auto form = makePreview(blockDrawing(10, 10));
    const struct
    {
        const char *name;
        const char *caption;
        const char *shortcut;
    } cases[] = {
        {"PrintAction", "&Print...", "Ctrl+P"},
        {"SetupAction", "P&rinter Setup...", "Ctrl+R"},
        {"PropertiesAction", "&Setup page...", "Ctrl+S"},
        {"FitAction", "&Fit to page", "Ctrl+F"},
        {"ShowAction", "S&how all pages", "Ctrl+H"},
        {"ScaleAction", "Sc&ale", "Ctrl+A"},
        {"AttributesAction", "Setup &display...", "Ctrl+D"},
        {"HelpAction", "&Help", ""},
        {"CloseAction", "&Close", "Ctrl+C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAction *action = form->action(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(action->shortcut().toString(), QString::fromUtf8(c.shortcut));
        EXPECT_TRUE(action->toolTip().endsWith(QStringLiteral("Press F1 for more help.")));
    }
    EXPECT_EQ(form->action("PrintAction")->toolTip(),
              QStringLiteral("Print pedigree\nPress F1 for more help."));
}

TEST_F(PreviewForm, ShowingSetsTheTextChoiceAndTheDisplaySetup)
{
    const struct
    {
        bool printPopup;
        eOutput source;
        bool comboVisible;
        int comboIndex;
        bool attributes;
    } cases[] = {
        {false, oScreen, false, 0, true},
        {true, oScreen, true, 1, true},
        {true, oMarriageNode, true, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.printPopup << " " << c.source);
        fSettings.setPrintPopup(c.printPopup);
        auto form = makePreview(blockDrawing(10, 10), c.source);
        // On its tool bar the choice shows through its action there.
        auto *bar = form->findChild<QToolBar *>(QStringLiteral("DisplayControls"));
        ASSERT_TRUE(bar);
        const QList<QAction *> onBar = bar->actions();
        const auto place = std::find_if(onBar.begin(), onBar.end(), [&](QAction *a) {
            return bar->widgetForAction(a) == form->PrintOutCB();
        });
        ASSERT_NE(place, onBar.end());
        EXPECT_EQ((*place)->isVisible(), c.comboVisible);
        EXPECT_EQ(form->PrintOutCB()->currentIndex(), c.comboIndex);
        EXPECT_EQ(form->action("AttributesAction")->isEnabled(), c.attributes);
        EXPECT_EQ(form->PrintOutCB()->itemText(2), QStringLiteral("Text only"));
    }
}

TEST_F(PreviewForm, FittedAndPagedViewsPlaceTheDrawing)
{
    auto form = makePreview(blockDrawing(60, 40));
    const int ppi = TViewAttributes::screenPixelsPerInch();
    const int x0 = (form->width() - form->sPageWidth()) / 2;
    const int y0 = form->height() - form->sPageHeight() - 50;
    // Fitted: natural size, centred both ways in the page box.
    paint(*form);
    QRect drawn = form->lastDrawingRect();
    EXPECT_EQ(drawn.size(),
              QSize(printgeometry::mmUnitsToPixels(60 * 2540 / ppi, ppi),
                    printgeometry::mmUnitsToPixels(40 * 2540 / ppi, ppi)));
    EXPECT_NEAR(drawn.center().x(), x0 + form->sPageWidth() / 2, 1);
    EXPECT_NEAR(drawn.center().y(), y0 + form->sPageHeight() / 2, 1);

    // Paged, smaller than the page: one page, centred across, a quarter of the spare height
    // below the (empty) box.
    form->ShowActionExecute();
    EXPECT_FLOAT_EQ(fSettings.scaling(), 1.0f);
    EXPECT_TRUE(form->action("FitAction")->isEnabled());
    EXPECT_FALSE(form->action("ShowAction")->isEnabled());
    paint(*form);
    EXPECT_EQ(form->xPages(), 1);
    drawn = form->lastDrawingRect();
    EXPECT_NEAR(drawn.center().x(), x0 + form->sPageWidth() / 2, 1);
    const int spare = form->sPageHeight() - drawn.height();
    EXPECT_NEAR(drawn.top() - y0, spare / 4, 2);
    // The page sizes come back after every paint.
    EXPECT_EQ(form->sPageWidth(), form->boxWidth());
}

// The paged view shows the sheets the print makes: a drawing a little over twice the printed
// page's width and one row high takes three sheets across and none below, each page box a third
// of the whole.
TEST_F(PreviewForm, ADrawingTwiceThePageWidthGivesThreeSheetsAcross)
{
    const int ppi = TViewAttributes::screenPixelsPerInch();
    const int pageWidth = int(fPrinter.pageRect(QPrinter::DevicePixel).width()) * ppi
                          / fPrinter.resolution();
    auto form = makePreview(blockDrawing(2 * pageWidth + ppi / 10, 20));
    form->ShowActionExecute();
    const int boxWidth = form->sPageWidth();
    QImage painted(form->size(), QImage::Format_RGB32);
    {
        QPainter painter(&painted);
        form->FormPaint(painter);
    }
    EXPECT_EQ(form->xPages(), 3);
    EXPECT_EQ(form->yPages(), 1);
    EXPECT_EQ(form->sPageWidth(), boxWidth) << "restored after the paint";
    EXPECT_NEAR(form->lastDrawingRect().width(), 2 * boxWidth / 3, 3);
}

TEST_F(PreviewForm, ThePagedViewShowsTheSheetsAndTheEdgesThePrintMakes)
{
    // Drawings as large as so many printable pages of A4 across, landscape, at scale 1.0.
    const struct
    {
        const char *name;
        double pagesWide;
        double pagesHigh;
        int columns;
        int rows;
    } cases[] = {
        {"one and a half pages wide, half a page high: two sheets across, none below", 1.5, 0.5, 2, 1},
        {"two and a half pages wide, one and a half high", 2.6, 1.5, 3, 2},
        {"as high as a page: the box pushes its foot onto a second sheet", 0.5, 0.99, 1, 2},
    };
    // The information box on the first sheet, as the window prints a family.
    fSettings.setDisplayPedigreeDescription(true);
    fSettings.setPedNum(true);
    fSettings.setScaling(1.0f);
    const QSize page = fPrinter.pageRect(QPrinter::DevicePixel).toRect().size();
    const int ppi = TViewAttributes::screenPixelsPerInch();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdfFile());
        const QPicture drawing =
            blockDrawing(int(c.pagesWide * page.width() * ppi / fPrinter.resolution()),
                         int(c.pagesHigh * page.height() * ppi / fPrinter.resolution()));
        auto preview = makePreview(drawing);
        TPreviewForm &form = *preview;
        form.ShowActionExecute();
        QImage painted(form.size(), QImage::Format_RGB32);
        painted.fill(Qt::white);
        {
            QPainter painter(&painted);
            form.FormPaint(painter);
        }
        const QRect drawn = form.lastDrawingRect();
        const TPageEdges edges = pageEdges(painted);
        EXPECT_EQ(int(edges.across.size()), c.columns + 1) << "the preview's columns";
        EXPECT_EQ(int(edges.down.size()), c.rows + 1) << "the preview's rows";

        scriptedPresenter().answerModal(QDialog::Accepted);
        form.PrintActionExecute();
        const int sheets = int(pdfPageSizes(pdfFile()).size());
        EXPECT_EQ(sheets, c.columns * c.rows) << "the printed sheets";
        if (sheets != c.columns * c.rows || edges.across.size() != std::size_t(c.columns + 1)
            || edges.down.size() != std::size_t(c.rows + 1))
            continue;

        // The block's share on each sheet of a row and of a column, on paper (sheets are printed
        // row by row); the last row and column hold what is left of it. Across the second row
        // where there is one, away from the box of the first sheet.
        const auto printedBlock = [&](int row, int column) {
            return darkArea(
                pdfPage(pdfFile(), (row - 1) * c.columns + column, fFolder.path(), 30),
                QRect(),
                64);
        };
        std::vector<int> widths;
        for (int column = 1; column <= c.columns; ++column)
            widths.push_back(printedBlock(c.rows, column).width());
        std::vector<int> heights;
        for (int row = 1; row <= c.rows; ++row)
            heights.push_back(printedBlock(row, c.columns).height());
        // The preview's edges cut its drawing in the same shares.
        for (int column = 1; column < c.columns; ++column)
            EXPECT_NEAR(double(edges.across[std::size_t(column)] - drawn.left()) / drawn.width(),
                        shareBefore(widths, std::size_t(column)),
                        0.02)
                << "vertical edge " << column;
        for (int row = 1; row < c.rows; ++row)
            EXPECT_NEAR(double(edges.down[std::size_t(row)] - drawn.top()) / drawn.height(),
                        shareBefore(heights, std::size_t(row)),
                        0.02)
                << "horizontal edge " << row;
    }
}

TEST_F(PreviewForm, FittedPrintToPdfCentresTheDrawingAndLogsThePrint)
{
    auto form = makePreview(blockDrawing(300, 200));
    scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
    form->PrintActionExecute();
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(form->printComplete());
    EXPECT_EQ(printsLogged(), 1);
    EXPECT_EQ(fSettings.currentPrinterName(), fPrinter.printerName());
    EXPECT_EQ(fPrinter.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(fSettings.pixelsPerInch(), TViewAttributes::screenPixelsPerInch())
        << "the settings' resolution is back after the job";

    const std::vector<QSizeF> pages = pdfPageSizes(pdfFile());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width(), pages[0].height()) << "landscape";
    const QImage page = pdfPage(pdfFile(), 1, fFolder.path());
    ASSERT_FALSE(page.isNull());
    const QRect block = darkArea(page);
    // 300 x 200 screen pixels at natural size, centred in the printable area (25 mm margins).
    const double ppi = TViewAttributes::screenPixelsPerInch();
    EXPECT_NEAR(block.width(), 300 / ppi * kRenderDpi, 2);
    EXPECT_NEAR(block.height(), 200 / ppi * kRenderDpi, 2);
    EXPECT_NEAR(block.center().x(), rendered(297.0 / 2), 2);
    EXPECT_NEAR(block.center().y(), rendered(210.0 / 2), 2);
}

TEST_F(PreviewForm, FittedPrintTakesThePrintScale)
{
    fSettings.setPrintScale(0.5f);
    auto form = makePreview(blockDrawing(300, 200));
    scriptedPresenter().answerModal(QDialog::Accepted);
    form->PrintActionExecute();
    const QRect block = darkArea(pdfPage(pdfFile(), 1, fFolder.path()));
    EXPECT_NEAR(
        block.width(), 150 / double(TViewAttributes::screenPixelsPerInch()) * kRenderDpi, 2);
}

TEST_F(PreviewForm, CancelledPrintDialogPrintsAndLogsNothing)
{
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        fSettings.setPrintPopup(true);
        auto form = makePreview(blockDrawing(30, 20));
        form->PrintOutCB()->setCurrentIndex(choice);
        scriptedPresenter().answerModal(QDialog::Rejected);
        form->PrintActionExecute();
        EXPECT_EQ(form->result(), 1) << "the preview closes all the same";
        EXPECT_TRUE(form->printComplete());
        EXPECT_FALSE(QFile::exists(pdfFile()));
        EXPECT_EQ(printsLogged(), 0);
    }
}

// A PDF file that cannot be made is told; nothing is logged and no file is left.
TEST_F(PreviewForm, APdfFileThatCannotBeWrittenIsToldAndNotLogged)
{
    const QString file = fFolder.filePath(QStringLiteral("missing/printed.pdf"));
    fPrinter.setOutputFileName(file);
    auto form = makePreview(blockDrawing(300, 200));
    scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
    scriptedPresenter().answerMessage(mrOk);
    form->PrintActionExecute();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, QStringLiteral("Printing pedigree"));
    EXPECT_EQ(printsLogged(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

namespace {

/** Files this process writes stop growing at `bytes` while it stands, as on a full disk. */
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
        : fSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &fBefore);
        rlimit limit = fBefore;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &fBefore);
        std::signal(SIGXFSZ, fSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    void (*fSignal)(int);
    rlimit fBefore{};
};

QByteArray bytesOf(const QString &file)
{
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

} // namespace

// A print cut short keeps the file printed before byte for byte, says so and is not logged; a
// print that ends well replaces it with its rights. Neither leaves a file of its own behind.
TEST_F(PreviewForm, APdfPrintCutShortKeepsTheFileBeforeAndIsTold)
{
    const auto print = [this](const QPicture &drawing, bool told = false) {
        auto form = makePreview(drawing);
        scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
        if (told)
            scriptedPresenter().answerMessage(mrOk);
        form->PrintActionExecute();
    };
    const auto folderFiles = [this] {
        return QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    print(blockDrawing(300, 200));
    const QByteArray before = bytesOf(pdfFile());
    ASSERT_TRUE(before.trimmed().endsWith("%%EOF"));
    const QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(pdfFile(), rights));
    ASSERT_EQ(printsLogged(), 1);

    {
        const TFileSizeLimit limit(rlim_t(before.size() / 2));
        print(blockDrawing(300, 200), true);
    }
    EXPECT_EQ(bytesOf(pdfFile()), before);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Printing pedigree"));
    EXPECT_TRUE(scriptedPresenter().messages[0].instruction.contains(
        QStringLiteral("could not finish printing")))
        << scriptedPresenter().messages[0].instruction.toStdString();
    EXPECT_EQ(printsLogged(), 1);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("printed.pdf")});
    EXPECT_EQ(fPrinter.outputFileName(), pdfFile());

    print(blockDrawing(100, 50));
    const QByteArray after = bytesOf(pdfFile());
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QFile::permissions(pdfFile()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              rights);
    EXPECT_EQ(printsLogged(), 2);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("printed.pdf")});
}

// A print cut short says what became of the chosen file: one there before is kept, a new one
// is not made; only the first may say that a file is kept.
TEST_F(PreviewForm, APdfPrintCutShortTellsWhetherAFileWasThereBefore)
{
    const auto print = [this](bool cutShort) {
        auto form = makePreview(blockDrawing(300, 200));
        scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
        if (cutShort)
            scriptedPresenter().answerMessage(mrOk);
        form->PrintActionExecute();
    };
    print(false);
    const qint64 whole = QFileInfo(pdfFile()).size();
    ASSERT_GT(whole, 0);
    const QString name = QDir::toNativeSeparators(pdfFile());
    struct Case
    {
        const char *name;
        bool fileBefore;
        QString told;
    };
    const Case cases[] = {
        {"a file there before",
         true,
         QStringLiteral("The PDF file %1 could not be written whole; the file there before is "
                        "kept.")
             .arg(name)},
        {"no file there before",
         false,
         QStringLiteral("The PDF file %1 could not be written whole; no file was made.").arg(name)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        if (!c.fileBefore) {
            ASSERT_TRUE(QFile::remove(pdfFile()));
        }
        const QByteArray before = bytesOf(pdfFile());
        {
            const TFileSizeLimit limit(rlim_t(whole / 2));
            print(true);
        }
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("The printer could not finish printing. ") + c.told);
        EXPECT_EQ(QFile::exists(pdfFile()), c.fileBefore);
        EXPECT_EQ(bytesOf(pdfFile()), before);
    }
}

TEST_F(PreviewForm, PdfPrinterWithoutAFileProposesThePedigreeNumberInTheDocumentsFolder)
{
    fPrinter.setOutputFileName(QString());
    // Where a printer queue exists, Qt turns a PDF printer without a file into that queue's
    // printer; the test must not print there.
    if (fPrinter.outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "a printer queue took over the PDF printer";
    const bool made = !QFileInfo(personalFolder()).isDir();
    ASSERT_TRUE(QDir().mkpath(personalFolder()));
    const QString proposed = personalFolder() + QStringLiteral("PRT-7.pdf");
    QFile::remove(proposed);
    {
        // The print dialog opens with the file proposed; cancelled, nothing is printed.
        auto form = makePreview(blockDrawing(30, 20));
        QString offered;
        QString job;
        scriptedPresenter().answerModal([&](QDialog &) {
            offered = fPrinter.outputFileName();
            job = fPrinter.docName();
            return int(QDialog::Rejected);
        });
        form->PrintActionExecute();
        EXPECT_EQ(offered, proposed);
        EXPECT_EQ(job, QStringLiteral("PRT-7"));
        EXPECT_EQ(printsLogged(), 0);
        EXPECT_TRUE(scriptedPresenter().files.empty());
        EXPECT_TRUE(fPrinter.outputFileName().isEmpty()) << "the next print proposes again";
    }
    {
        // Accepted as proposed, the file is written there.
        auto form = makePreview(blockDrawing(30, 20));
        scriptedPresenter().answerModal(QDialog::Accepted);
        form->PrintActionExecute();
        EXPECT_EQ(printsLogged(), 1);
        EXPECT_EQ(pdfPageSizes(proposed).size(), 1u);
        EXPECT_TRUE(scriptedPresenter().files.empty());
        QFile::remove(proposed);
    }
    // Texts only open no print dialog: the file is asked for, the same name proposed.
    fSettings.setPrintPopup(true);
    const QString chosen = fFolder.filePath(QStringLiteral("chosen.pdf"));
    {
        auto form = makePreview(blockDrawing(30, 20));
        form->PrintOutCB()->setCurrentIndex(2);
        scriptedPresenter().answerFile(QString()); // cancelled
        form->PrintActionExecute();
        EXPECT_EQ(printsLogged(), 1);
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].fileName, QStringLiteral("PRT-7.pdf"));
        EXPECT_EQ(scriptedPresenter().files[0].folder, fileDialogFolder(QString()));
        EXPECT_EQ(scriptedPresenter().files[0].kind, TFileRequest::Save);
    }
    auto form = makePreview(blockDrawing(30, 20));
    form->PrintOutCB()->setCurrentIndex(2);
    scriptedPresenter().answerFile(chosen);
    form->PrintActionExecute();
    EXPECT_EQ(printsLogged(), 2);
    EXPECT_FALSE(pdfPageSizes(chosen).empty());
    EXPECT_TRUE(fPrinter.outputFileName().isEmpty()) << "the next print asks again";
    if (made)
        QDir(personalFolder()).removeRecursively();
}

TEST_F(PreviewForm, PagedPrintWalksThePagesWithTheBoxOnTheFirstOnly)
{
    fSettings.setDisplayPedigreeDescription(true);
    fSettings.setPedNum(true);
    auto form = makePreview(blockDrawing(3000, 200));
    form->ShowActionExecute();
    paint(*form);
    ASSERT_GE(form->xPages(), 2);
    scriptedPresenter().answerModal(QDialog::Accepted);
    form->PrintActionExecute();
    EXPECT_EQ(printsLogged(), 1);

    // The drawing at scale 1.0 on paper, one page width per column until it is covered.
    const QRect printable = fPrinter.pageRect(QPrinter::DevicePixel).toRect();
    const int printed = 3000 * fPrinter.resolution() / TViewAttributes::screenPixelsPerInch();
    const int columns =
        std::min(form->xPages(), (printed + printable.width() - 1) / printable.width());
    const std::vector<QSizeF> pages = pdfPageSizes(pdfFile());
    ASSERT_EQ(int(pages.size()), columns);

    const QImage first = pdfPage(pdfFile(), 1, fFolder.path());
    const QImage second = pdfPage(pdfFile(), 2, fFolder.path());
    const QRect firstBlock =
        darkArea(first, QRect(0, int(rendered(60)), first.width(), first.height()));
    ASSERT_FALSE(firstBlock.isEmpty());
    // The box: text above the drawing on the first page only.
    const QRect top(0, 0, first.width(), firstBlock.top() - 1);
    EXPECT_FALSE(darkArea(first, top, 240).isEmpty()) << "the information box";
    EXPECT_TRUE(darkArea(second, top, 240).isEmpty());
    EXPECT_TRUE(pdfText(pdfFile(), 1).contains(QStringLiteral("Pedigree number: PRT-7")));
    EXPECT_FALSE(pdfText(pdfFile(), 2).contains(QStringLiteral("Pedigree number")));
    // The drawing goes on from the first page's right margin at the second's left margin.
    EXPECT_NEAR(firstBlock.left(), rendered(25), 2);
    EXPECT_NEAR(darkArea(second).left(), rendered(25), 2);
    EXPECT_NEAR(darkArea(second).top(), firstBlock.top(), 2);
}

TEST_F(PreviewForm, ThePrintedBoxHasNoOverlappingWordsAndTheDrawingIsCentredBelowIt)
{
    fSettings.setDisplayPedigreeDescription(true);
    for (auto setter : {&TViewAttributes::setPedNum,
                        &TViewAttributes::setPedSize,
                        &TViewAttributes::setPedName,
                        &TViewAttributes::setPedCreatedBy,
                        &TViewAttributes::setPedUpdatedBy,
                        &TViewAttributes::setPedReviewBy,
                        &TViewAttributes::setPedReviewReason,
                        &TViewAttributes::setPedDatePrinted,
                        &TViewAttributes::setEthnic})
        (fSettings.*setter)(true);
    fPedigree.setPedigreeNumber(QStringLiteral("2026017"));
    fPedigree.setName(QStringLiteral("Hereditary breast and ovarian cancer, maternal side"));
    fPedigree.setCreatedBy(QStringLiteral("Administrator"));
    fPedigree.setUpdatedBy(QStringLiteral("Administrator"));
    fPedigree.setReviewBy(QStringLiteral("Dr Lee"));
    fPedigree.setReviewReason(QStringLiteral("New results from the regional laboratory"));
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
        QFile::remove(pdfFile());
        fPrinter.setPageOrientation(orientation);
        auto form = makePreview(blockDrawing(300, 200));
        scriptedPresenter().answerModal(QDialog::Accepted);
        form->PrintActionExecute();

        const auto words = pdfWords(pdfFile(), 1);
        ASSERT_GT(words.size(), 20u);
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                // Shrunk by a tenth of a point: neighbours on a line may touch.
                const QRectF a = words[i].second.adjusted(0.1, 0.1, -0.1, -0.1);
                EXPECT_FALSE(a.intersects(words[j].second))
                    << words[i].first.toStdString() << " and " << words[j].first.toStdString();
            }
        // The drawing, at its natural size, centred across the printable area below the box.
        const QImage page = pdfPage(pdfFile(), 1, fFolder.path());
        ASSERT_FALSE(page.isNull());
        double textBottom = 0;
        for (const auto &word : words)
            textBottom = std::max(textBottom, word.second.bottom());
        const int below = int(textBottom / 72 * kRenderDpi) + 2;
        const QRect block = darkArea(page, QRect(0, below, page.width(), page.height() - below));
        const double width = orientation == QPageLayout::Portrait ? 210.0 : 297.0;
        EXPECT_NEAR(block.center().x(), rendered(width / 2), 2);
        EXPECT_NEAR(
            block.width(), 300 / double(TViewAttributes::screenPixelsPerInch()) * kRenderDpi, 2);
    }
}

TEST_F(PreviewForm, TextsPrintPortraitAndTheOrientationComesBack)
{
    const struct
    {
        const char *name;
        int choice;
        int dialogs;
        bool landscapeFirst;
    } cases[] = {
        {"text only: no print dialog, portrait", 2, 0, false},
        {"pedigree and text: the drawing, then the texts", 1, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdfFile());
        scriptedPresenter().reset();
        fSettings.setPrintPopup(true);
        fSettings.setPopupHeading(QStringLiteral("Family texts"));
        auto form = makePreview(blockDrawing(30, 20));
        form->PrintOutCB()->setCurrentIndex(c.choice);
        if (c.dialogs)
            scriptedPresenter().answerModal(QDialog::Accepted);
        form->PrintActionExecute();
        EXPECT_EQ(scriptedPresenter().modals.size(), std::size_t(c.dialogs));
        EXPECT_EQ(fPrinter.pageLayout().orientation(), QPageLayout::Landscape)
            << "the orientation before the texts";
        const std::vector<QSizeF> pages = pdfPageSizes(pdfFile());
        ASSERT_EQ(pages.size(), c.landscapeFirst ? 2u : 1u);
        EXPECT_EQ(pages.front().width() > pages.front().height(), c.landscapeFirst);
        EXPECT_LT(pages.back().width(), pages.back().height()) << "texts in portrait";
        const QImage texts = pdfPage(pdfFile(), int(pages.size()), fFolder.path());
        EXPECT_FALSE(darkArea(texts, QRect(), 240).isEmpty());
        const QString printedTexts = pdfText(pdfFile(), int(pages.size()));
        for (const char *expected : {"Family texts", "Page: 1", "Ann", "Bob"})
            EXPECT_TRUE(printedTexts.contains(QString::fromUtf8(expected)))
                << expected << "\n"
                << printedTexts.toStdString();
        EXPECT_EQ(printsLogged(), int(&c - cases) + 1);
    }
}

// The printed texts show every name in the text font's slanted style too, also in a script the
// slanted face lacks.
TEST_F(PreviewForm, PrintedTextsShowNamesOfEveryScriptInASlantedFont)
{
    installFontSubstitutions();
    fSettings.setPrintPopup(true);
    const char *names[] = {"فاطمة", "שרה", "小明", "Nguyễn"};
    for (const char *name : names)
        fPedigree.addSymbol()->setFirstName(QString::fromUtf8(name));
    for (const char *face : {"Arial", "Times New Roman"}) {
        SCOPED_TRACE(face);
        QFile::remove(pdfFile());
        fSettings.textFont().Name = QString::fromLatin1(face);
        fSettings.textFont().Style = fsItalic;
        auto form = makePreview(blockDrawing(30, 20));
        form->PrintOutCB()->setCurrentIndex(2); // text only: no print dialog
        form->PrintActionExecute();
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QString text = searchedText(pdfFile()).remove(blanks);
        for (const char *name : names)
            EXPECT_TRUE(
                text.contains(QString::fromUtf8(name).normalized(QString::NormalizationForm_KC)))
                << name << " is not in\n"
                << text.toStdString();
    }
}

TEST_F(PreviewForm, SetupDialogsAskForANewPreview)
{
    const struct
    {
        const char *action;
        int answer;
        int result;
    } cases[] = {
        {"SetupAction", QDialog::Accepted, TPreviewForm::kRebuild},
        {"SetupAction", QDialog::Rejected, 0},
        {"PropertiesAction", QDialog::Accepted, TPreviewForm::kRebuild},
        {"PropertiesAction", QDialog::Rejected, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.answer);
        auto form = makePreview(blockDrawing(30, 20));
        scriptedPresenter().answerModal(c.answer);
        form->action(c.action)->trigger();
        EXPECT_EQ(form->result(), c.result);
    }
}

TEST_F(PreviewForm, DisplaySetupOpensTheSettingsOnTabFiveAndAsksForANewPreview)
{
    auto form = makePreview(blockDrawing(30, 20));
    int tab = -1;
    scriptedPresenter().answerModal([&tab](QDialog &dialog) {
        tab = dynamic_cast<TOptionsForm &>(dialog).activeTab;
        return int(QDialog::Accepted);
    });
    form->AttributesActionExecute();
    EXPECT_EQ(tab, 5);
    EXPECT_EQ(form->result(), TPreviewForm::kRebuild);
}

TEST_F(PreviewForm, ScaleOpensTheScaleDialogForThePreviewUntilItCloses)
{
    auto form = makePreview(blockDrawing(30, 20));
    for (bool fitted : {true, false}) {
        SCOPED_TRACE(fitted);
        if (!fitted)
            form->ShowActionExecute();
        form->ScaleActionExecute();
        TScaleDlg *dialog = form->scaleDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ScaleFor(), sfPreview);
        EXPECT_EQ(dialog->isFittedToPage(), fitted);
        EXPECT_EQ(dialog->parent(), form.get());
        dialog->CloseBtnClick();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form->scaleDialog(), nullptr) << "released on message 2025";
    }
}

TEST_F(PreviewForm, ClosingPutsBackScaleOriginAndPrintScale)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        fSettings.setScaling(1.5f);
        setDrawingOrigin(10, 20);
        fSettings.setKeepPrintScale(keep);
        auto form = makePreview(blockDrawing(30, 20));
        form->ShowActionExecute();
        setDrawingOrigin(0, 0);
        fSettings.setPrintScale(0.5f);
        form->CloseActionExecute();
        EXPECT_FLOAT_EQ(fSettings.scaling(), 1.5f);
        EXPECT_EQ(drawingOrigin().X, 10);
        EXPECT_EQ(drawingOrigin().Y, 20);
        EXPECT_FLOAT_EQ(fSettings.printScale(), keep ? 0.5f : 1.0f);
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    setDrawingOrigin(0, 0);
}

// ---- the window's "Print preview..." ----

class PedigreeFormPrint : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        makeForm();
        TSymbol *ann = pedigree().addSymbol();
        ann->setFirstName(QStringLiteral("Ann"));
    }

    /**
     * A generated family laid out, and recorded from the origin as the window records it for
     * the printer, in its picture's frame.
     */
    QPicture laidOutDrawing(int persons,
                            std::uint32_t seed,
                            const std::function<void()> &thenAdd = {})
    {
        ::settings().setDisplayPedigreeDescription(false);
        ::settings().setPrintPopup(false);
        ::settings().setScaling(1.0f);
        TPedigreeGenerator::fill(pedigree(), TPedigreeGenerator::plan(persons, seed));
        bool useGraph = false;
        TStructuredPedigree::Create(pedigree(), false, useGraph, false);
        if (thenAdd)
            thenAdd();
        QPicture drawing;
        const TDrawingOriginScope atOrigin(0, 0);
        object().copyToMetafile(drawing, oMetafile, sendToMemoryForPrinter);
        return drawing;
    }

    /**
     * The drawing printed as pages from the preview to the PDF file `paged`, and, to `whole`, the
     * whole drawing played on every sheet, placed and clipped as the paged print places it.
     */
    void printPagedAndWhole(const QPicture &drawing,
                            const QString &paged,
                            const QString &wholeFile,
                            int &sheets)
    {
        QPrinter printer(QPrinter::HighResolution);
        printToPdf(printer, paged);
        TPreviewForm form(nullptr, printer);
        form.basePedigree = &pedigree();
        form.AssignMetafile(drawing, oScreen);
        form.FormShow();
        form.ShowActionExecute();
        {
            QPixmap surface(form.size());
            QPainter painter(&surface);
            form.FormPaint(painter);
        }
        scriptedPresenter().answerModal(QDialog::Accepted);
        form.PrintActionExecute();

        QPrinter whole(QPrinter::HighResolution);
        printToPdf(whole, wholeFile);
        sheets = 0;
        {
            QPainter painter(&whole);
            const QSize page = whole.pageRect(QPrinter::DevicePixel).toRect().size();
            const int ppi = TViewAttributes::screenPixelsPerInch();
            const QRect frame(QPoint(0, 0), drawing.boundingRect().bottomRight());
            const QSize printed = printgeometry::printedDrawingSize(
                QSize(printgeometry::pixelsToMmUnits(frame.width(), ppi),
                      printgeometry::pixelsToMmUnits(frame.height(), ppi)),
                whole.logicalDpiX(),
                whole.logicalDpiY(),
                1.0);
            painter.setClipRect(QRect(QPoint(0, 0), page));
            for (const printgeometry::TPrintedPage &sheet :
                 printgeometry::pagedPrintWalk(printed, page, 0, form.xPages(), form.yPages())) {
                if (sheets++ > 0) {
                    ASSERT_TRUE(whole.newPage());
                }
                const QRect target(sheet.drawAt, printed);
                painter.save();
                painter.setClipRect(target, Qt::IntersectClip);
                painter.translate(target.topLeft());
                painter.scale(double(drawing.logicalDpiX()) / whole.logicalDpiX() * target.width()
                                  / frame.width(),
                              double(drawing.logicalDpiY()) / whole.logicalDpiY()
                                  * target.height() / frame.height());
                QPicture played = drawing;
                played.play(&painter);
                painter.restore();
            }
        }
        ASSERT_EQ(int(pdfPageSizes(paged).size()), sheets);
    }

    /**
     * The drawing printed to the PDF file `path` through the preview and the print dialog, and
     * its text as pdftotext reads it, without blanks: it may split a Hebrew word where no blank
     * stands.
     */
    QString textPrintedThroughPreview(const QString &path)
    {
        QFile::remove(path);
        printToPdf(fForm->printer(), path);
        printFromPreview(*fForm);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        return searchedText(path).remove(blanks);
    }

    /**
     * The preview as it paints itself, painted onto one page of the PDF file `path` as large as
     * the form, at the screen's resolution.
     */
    static void paintPreview(TPreviewForm &form, const QString &path)
    {
        QPdfWriter writer(path);
        const int ppi = TViewAttributes::screenPixelsPerInch();
        writer.setResolution(ppi);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(form.width() * 72.0 / ppi, form.height() * 72.0 / ppi),
                      QPageSize::Point),
            QPageLayout::Portrait,
            QMarginsF()));
        QPainter painter(&writer);
        form.FormPaint(painter);
    }

    /**
     * The words pdftotext finds on one page of the PDF file that have ink on the page rendered:
     * a text drawn and clipped away is found, but shows nothing.
     */
    static QStringList wordsWithInk(const QString &file, int page, const QString &folder)
    {
        constexpr int kDpi = 300;
        const QImage image = pdfPage(file, page, folder, kDpi);
        QStringList shown;
        for (const auto &[word, box] : pdfWords(file, page)) {
            const QRect pixels =
                QRectF(box.topLeft() * kDpi / 72.0, box.bottomRight() * kDpi / 72.0)
                    .toAlignedRect()
                    .intersected(image.rect());
            if (!pixels.isEmpty() && !darkArea(image, pixels, 160).isEmpty())
                shown << word;
        }
        return shown;
    }

    /**
     * The window's drawing printed from its preview, fitted or paged, to the PDF file `print`,
     * and the preview as it paints itself before printing to the PDF file `preview`.
     */
    void printAndPreview(bool paged, const QString &print, const QString &preview)
    {
        printToPdf(fForm->printer(), print);
        bool shown = false;
        printFromPreview(*fForm, [&](TPreviewForm &form) {
            shown = true;
            if (paged)
                form.ShowActionExecute();
            paintPreview(form, preview);
        });
        EXPECT_TRUE(shown) << "the preview was not shown";
    }

    /** The printer set to write the PDF file `path` on landscape sheets of the first page's set-up. */
    static void printToPdf(QPrinter &printer, const QString &path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        TPreviewForm::applyFirstPageLayout(printer);
        printer.setPageOrientation(QPageLayout::Landscape);
    }
};

TEST_F(PedigreeFormPrint, ThePreviewComesAgainWhileItAsksForANewDrawing)
{
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    ::settings().setScaling(1.25f);
    setDrawingOrigin(7, 9);
    std::vector<float> scales;
    const auto answer = [&scales](int result) {
        return [&scales, result](QDialog &dialog) {
            EXPECT_NE(dynamic_cast<TPreviewForm *>(&dialog), nullptr);
            scales.push_back(::settings().scaling());
            EXPECT_EQ(drawingOrigin().X, 0);
            return result;
        };
    };
    scriptedPresenter().answerModal(answer(TPreviewForm::kRebuild));
    scriptedPresenter().answerModal(answer(TPreviewForm::kRebuild));
    scriptedPresenter().answerModal(answer(1));
    fForm->PrintPreviewAction()->trigger();
    EXPECT_EQ(scriptedPresenter().modals.size(), 3u);
    EXPECT_EQ(scales, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(::settings().scaling(), 1.25f);
    EXPECT_EQ(drawingOrigin().X, 7);
    EXPECT_EQ(drawingOrigin().Y, 9);
    EXPECT_FALSE(fForm->fIgnorePaint);
    setDrawingOrigin(0, 0);
}

// Texts that hang below the bottom row and beyond the rightmost symbol show whole in the fitted
// and the paged print and in the preview: a daughter's four test results below her, her
// brother's long name, and the typed family's names below their alleles. Each is found on a
// sheet and has ink there, so none is drawn only to be clipped away.
TEST_F(PedigreeFormPrint, EveryTextShowsInTheFittedAndPagedPrintAndInThePreview)
{
    ::settings().setDisplayPedigreeDescription(false);
    ::settings().setPrintPopup(false);
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    ::settings().setShowFirstName(true);
    ::settings().setShowLastName(true);
    ::settings().setShowTestResults(true);
    const QStringList names = {
        QStringLiteral("Gran"),
        QStringLiteral("Grandad"),
        QStringLiteral("Mum"),
        QStringLiteral("Dad"),
        QStringLiteral("Amy"),
        QStringLiteral("Ben"),
        QStringLiteral("Cal"),
    };
    const QStringList results = {QStringLiteral("BRCA1:positive"),
                                 QStringLiteral("BRCA2:negative"),
                                 QStringLiteral("MLH1:negative"),
                                 QStringLiteral("MSH2:positive")};
    const QString longName = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff");
    const struct
    {
        const char *fixture;
        bool markers;
        QStringList shown;
    } cases[] = {
        {"alleles", false, names + results + QStringList{longName}},
        {"alleles", true, names},
        {"separated", true, names},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << (c.markers ? " with" : " without")
                                        << " markers");
        const TDrawingFixture *fixture = findDrawingFixture(QString::fromLatin1(c.fixture));
        ASSERT_NE(fixture, nullptr);
        fixture->build(pedigree(), nullptr);
        ::settings().setShowGeneticMarkers(c.markers);
        if (!c.markers) {
            // The bottom row: Amy at its left with her results, Cal at its right.
            for (int i = 0; i < pedigree().numSymbols(); ++i) {
                TSymbol *symbol = pedigree().getSymbol(i);
                if (symbol->FirstName() == QLatin1String("Cal"))
                    symbol->setLastName(longName);
                if (symbol->FirstName() != QLatin1String("Amy"))
                    continue;
                for (const QString &result : results) {
                    auto test = std::make_unique<TTestResult>();
                    test->ttResultOutput = result;
                    symbol->testResults().push_back(std::move(test));
                }
            }
        }
        bool useGraph = false;
        object().resetStructuredPedigree(true, useGraph);

        for (const bool paged : {false, true}) {
            SCOPED_TRACE(paged ? "paged" : "fitted");
            const QString stem =
                folder.filePath(QStringLiteral("%1%2-%3")
                                    .arg(QString::fromLatin1(c.fixture),
                                         c.markers ? QStringLiteral("-markers") : QString(),
                                         paged ? QStringLiteral("paged") : QStringLiteral("fitted")));
            const QString print = stem + QStringLiteral(".pdf");
            const QString preview = stem + QStringLiteral("-preview.pdf");
            printAndPreview(paged, print, preview);
            for (const QString &file : {print, preview}) {
                SCOPED_TRACE(file.toStdString());
                const int pages = int(pdfPageSizes(file).size());
                ASSERT_GE(pages, 1);
                QStringList shown;
                for (int page = 1; page <= pages; ++page)
                    shown += wordsWithInk(file, page, folder.path());
                for (const QString &text : c.shown)
                    EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " does not show";
            }
        }
    }
}

// Each sheet of the paged print plays only the part of the drawing that meets it; the sheets
// are, pixel for pixel, those the whole drawing played on every sheet gives, also where lines,
// symbols and names cross from one sheet to the next.
TEST_F(PedigreeFormPrint, EachPagedSheetShowsWhatTheWholeDrawingShowsThere)
{
    const QPicture drawing = laidOutDrawing(120, 11);
    QTemporaryDir folder;
    const QString paged = folder.filePath(QStringLiteral("paged.pdf"));
    const QString whole = folder.filePath(QStringLiteral("whole.pdf"));
    int sheets = 0;
    ASSERT_NO_FATAL_FAILURE(printPagedAndWhole(drawing, paged, whole, sheets));
    ASSERT_GE(sheets, 4) << "the family spans several sheets";
    int inked = 0;
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        SCOPED_TRACE(sheet);
        const QImage expected = pdfPage(whole, sheet, folder.path(), 100);
        ASSERT_FALSE(expected.isNull());
        inked += !darkArea(expected, QRect(), 240).isEmpty();
        const QImage printedSheet = pdfPage(paged, sheet, folder.path(), 100);
        ASSERT_EQ(printedSheet.size(), expected.size());
        const TPixelComparison compared = comparePixels(printedSheet, expected, 0);
        EXPECT_EQ(compared.differing, 0) << " of " << compared.inked << " inked pixels differ";
    }
    EXPECT_GE(inked, 3) << sheets;
}

// A justified note cut by the sheets' edges: on each sheet of the paged print its words stand
// where the whole drawing, played on every sheet, puts them, the first line's too.
TEST_F(PedigreeFormPrint, EachPagedSheetPutsAJustifiedNotesWordsWhereTheWholeDrawingDoes)
{
    const QStringList noteWords =
        QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima")
            .split(QLatin1Char(' '));
    const QPicture drawing = laidOutDrawing(120, 11, [&] {
        QByteArray note(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs20\\qj ");
        for (int i = 0; i < 400; ++i)
            note.append(noteWords[i % noteWords.size()].toLatin1()).append(' ');
        note.append("end\\par}").append('\0');
        auto annotation = std::make_unique<TAnnotation>();
        annotation->stream() = note;
        // Among the family, from the left: its lines run across every column of sheets.
        int left = INT_MAX;
        int top = INT_MAX;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            left = std::min(left, pedigree().getSymbol(i)->pX());
            top = std::min(top, pedigree().getSymbol(i)->pY());
        }
        annotation->setPX(left);
        annotation->setPY(top + 40);
        annotation->copyPosition();
        pedigree().addAnnotation(std::move(annotation));
    });
    QTemporaryDir folder;
    const QString paged = folder.filePath(QStringLiteral("paged.pdf"));
    const QString whole = folder.filePath(QStringLiteral("whole.pdf"));
    int sheets = 0;
    ASSERT_NO_FATAL_FAILURE(printPagedAndWhole(drawing, paged, whole, sheets));
    ASSERT_GE(sheets, 4) << "the family spans several sheets";
    const std::vector<QSizeF> pages = pdfPageSizes(paged);
    ASSERT_EQ(int(pages.size()), sheets);
    int sheetsWithNote = 0;
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        SCOPED_TRACE(sheet);
        const QRectF page(QPointF(0, 0), pages[std::size_t(sheet - 1)]);
        // The note's words on the sheet, each once at its place.
        const auto noteOn = [&](const QString &file) {
            std::multimap<QString, QRectF> words;
            for (const auto &[word, box] : pdfWords(file, sheet))
                if ((noteWords.contains(word) || word == QLatin1String("end"))
                    && page.intersects(box))
                    words.emplace(word, box);
            return words;
        };
        const std::multimap<QString, QRectF> printed = noteOn(paged);
        const std::multimap<QString, QRectF> expected = noteOn(whole);
        sheetsWithNote += !expected.empty();
        EXPECT_EQ(printed.size(), expected.size());
        int misplaced = 0;
        std::string listed;
        for (const auto &[word, box] : printed) {
            double nearest = 1e9;
            const auto [from, to] = expected.equal_range(word);
            for (auto other = from; other != to; ++other)
                nearest = std::min(nearest,
                                   std::max({std::abs(other->second.left() - box.left()),
                                             std::abs(other->second.right() - box.right()),
                                             std::abs(other->second.top() - box.top())}));
            if (nearest > 0.05) {
                ++misplaced;
                if (misplaced <= 5)
                    listed += word.toStdString() + " off by " + std::to_string(nearest) + " pt; ";
            }
        }
        EXPECT_EQ(misplaced, 0) << listed;
    }
    EXPECT_GE(sheetsWithNote, 2) << "the note is cut by the sheets' edges";
}

// A family printed to a PDF file from the window's preview reads back as its names were typed, in
// Arabic, Hebrew and Chinese script (the last from a fallback face), and shows what the window
// shows: the blastocyst stippled, not solid, and a justified note flush on both sides.
TEST_F(PedigreeFormPrint, APrintToPdfKeepsNamesInEveryScriptTheStippledBlastocystAndJustifiedNotes)
{
    ::settings().setDisplayPedigreeDescription(false);
    ::settings().setPrintPopup(false);
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    const struct
    {
        const char *first;
        const char *last;
        eSexes sex;
    } names[] = {
        {"فاطمة", "الزهراء", female},
        {"שרה", "כהן", female},
        {"小明", "王", male},
    };
    int column = 10;
    TSymbol *person = nullptr;
    for (const auto &n : names) {
        person = pedigree().addSymbol();
        person->setFirstName(QString::fromUtf8(n.first));
        person->setLastName(QString::fromUtf8(n.last));
        person->setSex(n.sex);
        person->setCol(column += 10);
        person->setRow(1);
    }
    TSymbol *blastocyst = pedigree().addSymbol();
    blastocyst->setIndState(Blastocyst);
    blastocyst->setCol(column += 10);
    blastocyst->setRow(1);
    const QStringList noteWords =
        QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima")
            .split(QLatin1Char(' '));
    QByteArray note(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs20\\qj ");
    for (int i = 0; i < 150; ++i)
        note.append(noteWords[i % noteWords.size()].toLatin1()).append(' ');
    note.append("end\\par}").append('\0');
    TAnnotation *annotation = pedigree().addAnnotation(std::make_unique<TAnnotation>());
    annotation->stream() = note;
    // Below the names.
    annotation->setAnchorToSymbol(pedigree().indexOfSymbol(person));
    annotation->setAnchorXDev(-200);
    annotation->setAnchorYDev(300);

    // Shown in the window first, which places the note's box within the drawing.
    fForm->DisplayBox()->grab();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("scripts.pdf"));
    QPrinter &printer = fForm->printer();
    printToPdf(printer, file);
    QRect circle;      // the blastocyst's, in the picture's pixels
    QSize drawingSize; // mm units
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto *preview = dynamic_cast<TPreviewForm *>(&dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        circle = toQRect(blastocyst->objectRect());
        preview->FormShow();
        drawingSize = preview->metafileSize();
        scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
        preview->PrintActionExecute();
        return preview->result();
    });
    fForm->PrintPreviewAction()->trigger();
    ASSERT_EQ(pdfPageSizes(file).size(), 1u);

    const QString text = searchedText(file);
    for (const auto &n : names)
        for (const char *name : {n.first, n.last})
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << " is not in\n"
                                                                << text.toStdString();

    // The fitted print: printer pixels for a pixel of the drawing.
    const int dpi = printer.resolution();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect target =
        printgeometry::fittedRect(drawingSize, QRect(QPoint(0, 0), page.size()), dpi, dpi);
    const double frameWidth = drawingSize.width() * TViewAttributes::screenPixelsPerInch() / 2540.0;
    const double toPage = target.width() / frameWidth;

    // Every line of the note but its last runs from the same left edge to the same right edge,
    // to within the pixel of the drawing its last letter's width is rounded to (PDF readers
    // measure the letters unrounded).
    const double onePixel = std::max(0.5, toPage * 72.0 / dpi);
    std::map<int, QRectF> noteLines;
    for (const auto &[word, box] : pdfWords(file, 1))
        if (noteWords.contains(word) || word == QLatin1String("end"))
            noteLines[qRound(box.top())] |= box;
    ASSERT_GE(noteLines.size(), 3u) << "the note runs over several lines";
    const QRectF firstLine = noteLines.begin()->second;
    for (auto line = noteLines.begin(); std::next(line) != noteLines.end(); ++line) {
        SCOPED_TRACE(line->first);
        EXPECT_NEAR(line->second.left(), firstLine.left(), 0.5);
        EXPECT_NEAR(line->second.right(), firstLine.right(), onePixel);
    }
    EXPECT_LT(noteLines.rbegin()->second.right(), firstLine.right() - 5)
        << "the last line is short";

    // The blastocyst where the fitted print puts it: black dots on white within its outline.
    ASSERT_FALSE(circle.isEmpty());
    constexpr int kDpi = 300;
    const auto onImage = [&](QPointF at) {
        return (QPointF(page.topLeft() + target.topLeft()) + at * toPage) * kDpi / dpi;
    };
    const QImage image = pdfPage(file, 1, folder.path(), kDpi);
    ASSERT_FALSE(image.isNull());
    const QPointF centre = onImage(QPointF(circle.center()));
    const double inner = circle.width() / 4.0 * toPage * kDpi / dpi;
    int inked = 0;
    int white = 0;
    int all = 0;
    for (int y = int(centre.y() - inner); y <= int(centre.y() + inner); ++y)
        for (int x = int(centre.x() - inner); x <= int(centre.x() + inner); ++x) {
            const int grey = qGray(image.pixel(x, y));
            inked += grey < 240;
            white += grey >= 240;
            ++all;
        }
    ASSERT_GT(all, 100);
    EXPECT_GT(inked, all / 50) << "the blastocyst is stippled, not empty";
    EXPECT_GT(white, all / 2) << "the blastocyst is stippled, not solid";
}

// Every name shows in every face and style the options offer, also where the slanted face lacks
// its script (no slanted face installed has Arabic letters): it has ink on the window's bitmap and
// reads back from the PDF print.
TEST_F(PedigreeFormPrint, NamesInEveryScriptShowInEveryFaceAndStyle)
{
    installFontSubstitutions();
    ::settings().setDisplayPedigreeDescription(false);
    ::settings().setPrintPopup(false);
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    const struct
    {
        const char *first;
        const char *last;
    } names[] = {
        {"فاطمة", "الزهراء"},
        {"שרה", "כהן"},
        {"小明", "王"},
        {"Zoë", "Nguyễn"},
    };
    std::vector<TSymbol *> people;
    int column = 10;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        TSymbol *person = pedigree().addSymbol();
        person->setSex(female);
        person->setCol(column += 12);
        person->setRow(1);
        people.push_back(person);
    }
    const auto nameOnly = [&](std::size_t shown) {
        for (std::size_t i = 0; i < people.size(); ++i) {
            people[i]->setFirstName(i == shown ? QString::fromUtf8(names[i].first) : QString());
            people[i]->setLastName(i == shown ? QString::fromUtf8(names[i].last) : QString());
        }
    };
    const auto bitmapInk = [this] {
        TRecordingCanvas measure;
        QImage bitmap;
        object().copyToBitmap(bitmap, measure);
        int ink = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                ink += qGray(bitmap.pixel(x, y)) < 160;
        return ink;
    };
    // The faces of the stored settings, each standing for one installed face.
    const char *faces[] = {"Arial",
                           "Times New Roman",
                           "Calibri",
                           "Cambria",
                           "Constantia",
                           "Tahoma",
                           "MS Sans Serif",
                           "Georgia",
                           "Courier New",
                           "Consolas"};
    const struct
    {
        const char *name;
        TFontStyles style;
    } styles[] = {{"upright", 0}, {"italic", fsItalic}, {"bold italic", fsBold | fsItalic}};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("faces.pdf"));
    const TFont before = ::settings().textFont();
    for (const char *face : faces)
        for (const auto &style : styles) {
            SCOPED_TRACE(testing::Message() << face << ", " << style.name);
            TFont &font = ::settings().textFont();
            font.Name = QString::fromLatin1(face);
            font.Style = style.style;
            font.Height = -16;

            nameOnly(people.size());
            const int nameless = bitmapInk();
            for (std::size_t i = 0; i < people.size(); ++i) {
                nameOnly(i);
                EXPECT_GT(bitmapInk() - nameless, 20) << names[i].first << " has no ink";
            }

            for (std::size_t i = 0; i < people.size(); ++i) {
                people[i]->setFirstName(QString::fromUtf8(names[i].first));
                people[i]->setLastName(QString::fromUtf8(names[i].last));
            }
            const QString text = textPrintedThroughPreview(file);
            for (const auto &n : names)
                for (const char *name : {n.first, n.last})
                    EXPECT_TRUE(text.contains(
                        QString::fromUtf8(name).normalized(QString::NormalizationForm_KC)))
                        << name << " is not in\n"
                        << text.toStdString();
        }
    ::settings().textFont() = before;
}

// A note shows every name in the faces and slanted styles it may be written in, also where the
// slanted face lacks the name's script: it has ink on the window's bitmap and reads back from the
// PDF print.
TEST_F(PedigreeFormPrint, NotesShowNamesInEveryScriptInSlantedFaces)
{
    installFontSubstitutions();
    ::settings().setDisplayPedigreeDescription(false);
    ::settings().setPrintPopup(false);
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    const struct
    {
        const char *first;
        const char *last;
    } names[] = {
        {"فاطمة", "الزهراء"},
        {"שרה", "כהן"},
        {"小明", "王"},
        {"Zoë", "Nguyễn"},
    };
    // The note's RTF: one paragraph a name, every letter beyond ASCII as a Unicode escape.
    const auto noteOf = [](const char *face, const char *style, const QStringList &paragraphs) {
        QByteArray rtf = QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil ") + face
                         + ";}}\\pard\\f0\\fs28" + style + ' ';
        for (const QString &paragraph : paragraphs) {
            for (const QChar c : paragraph) {
                if (c.unicode() < 0x80)
                    rtf.append(char(c.unicode()));
                else
                    rtf.append("\\u" + QByteArray::number(qint16(c.unicode())) + '?');
            }
            rtf.append("\\par ");
        }
        return rtf.append('}');
    };
    TSymbol *ann = pedigree().getSymbol(0);
    TAnnotation *note = pedigree().addAnnotation(std::make_unique<TAnnotation>());
    note->setPX(ann->pX());
    note->setPY(ann->pY() + 60);
    note->copyPosition();
    const auto bitmapInk = [this] {
        TRecordingCanvas measure;
        QImage bitmap;
        object().copyToBitmap(bitmap, measure);
        int ink = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                ink += qGray(bitmap.pixel(x, y)) < 160;
        return ink;
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("notes.pdf"));
    for (const char *face : {"Liberation Sans", "Liberation Serif"})
        for (const auto &[styleName, style] :
             {std::pair{"italic", "\\i"}, std::pair{"bold italic", "\\b\\i"}}) {
            SCOPED_TRACE(testing::Message() << face << ", " << styleName);
            note->stream() = QByteArray();
            const int noteless = bitmapInk();
            for (const auto &n : names) {
                note->stream() = noteOf(
                    face,
                    style,
                    {QString::fromUtf8(n.first) + QLatin1Char(' ') + QString::fromUtf8(n.last)});
                EXPECT_GT(bitmapInk() - noteless, 20) << n.first << " has no ink";
            }

            QStringList paragraphs;
            for (const auto &n : names)
                paragraphs << QString::fromUtf8(n.first) + QLatin1Char(' ')
                                  + QString::fromUtf8(n.last);
            note->stream() = noteOf(face, style, paragraphs);
            const QString text = textPrintedThroughPreview(file);
            for (const auto &n : names)
                for (const char *name : {n.first, n.last})
                    EXPECT_TRUE(text.contains(
                        QString::fromUtf8(name).normalized(QString::NormalizationForm_KC)))
                        << name << " is not in\n"
                        << text.toStdString();
        }
}

namespace {

/**
 * Where a drawing's three kinds of ink stand on an image of it, told apart by colour: the family
 * in black, a note in red and the generation numerals in blue, the first generation's above the
 * family's middle, the second's below it.
 */
struct TInkPlaces
{
    QRect family;
    QRect note;
    QRect first;
    QRect second;
};

TInkPlaces inkPlaces(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TInkPlaces found;
    std::vector<QPoint> numerals;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            if (std::max({r, g, b}) < 90)
                found.family |= QRect(x, y, 1, 1);
            else if (r > 150 && g < 100 && b < 100)
                found.note |= QRect(x, y, 1, 1);
            else if (b > 150 && r < 100 && g < 100)
                numerals.emplace_back(x, y);
        }
    }
    const int middle = found.family.center().y();
    for (const QPoint &at : numerals)
        (at.y() < middle ? found.first : found.second) |= QRect(at, QSize(1, 1));
    return found;
}

/**
 * The image of the window's own painting of the family, at the drawing origin in force, on a
 * white window large enough for the family and what is written round it.
 */
QImage windowPainting(TPedigreeForm &form)
{
    QImage window(1600, 1200, QImage::Format_RGB32);
    window.fill(Qt::white);
    TPainterCanvas canvas(&window);
    form.DisplayBoxPaint(canvas);
    return window;
}

/** The SVG document as Qt's renderer draws it on white, at its own size. */
QImage renderedSvgFile(const QString &file)
{
    QSvgRenderer svg(file);
    QImage image(svg.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

} // namespace

/** One family of the outputs' places: where its note stands, and where the window is scrolled. */
struct TPlacesCase
{
    const char *name;
    int anchor; // 0 mother and 1 father (the top row), 2 daughter and 3 son (the bottom row)
    TPoint deviation;
    TPoint origin;
    // The family in the drawing's first column, as a load leaves it, with a long name under the
    // mother: the drawing reaches the window's left edge (scrolled only downwards, it stays there).
    bool nameUnderLeftmost;
};

const TPlacesCase kPlacesCases[] = {
    {"AboveTheTopRow", 0, {-40, -90}, {0, 0}, false},
    {"AboveTheTopRowScrolled", 0, {-40, -90}, {300, 200}, false},
    {"BelowTheBottomRow", 2, {-20, 60}, {0, 0}, false},
    {"BelowTheBottomRowScrolled", 3, {-20, 60}, {300, 200}, false},
    {"BesideTheFamily", 1, {70, -10}, {0, 0}, false},
    {"BesideTheFamilyScrolled", 1, {70, -10}, {300, 200}, false},
    {"NameUnderTheLeftmostSymbol", 1, {70, -10}, {0, 0}, true},
    {"NameUnderTheLeftmostSymbolScrolled", 1, {70, -10}, {0, 200}, true},
};

class PedigreeFormPrintPlaces : public PedigreeFormPrint,
                                public ::testing::WithParamInterface<TPlacesCase>
{
};

// A two-line note anchored to an individual, above the top row, below the bottom row or beside
// the family, with the generation numerals shown, also where a name under the leftmost symbol
// takes the drawing's left edge: in the window, scrolled or not, and in every picture and print,
// the note and each numeral stand where the window at the origin shows them against the family,
// as large (whole, nothing cut at an edge), and the prints' texts read back with ink. Each output
// is read back: the pictures' pixels, the prints' pages at 300 dpi.
TEST_P(PedigreeFormPrintPlaces, AnchoredNotesAndTheNumeralsStandWhereTheWindowShowsThem)
{
    const TPlacesCase &c = GetParam();
    ::settings().setDisplayPedigreeDescription(false);
    ::settings().setPrintPopup(false);
    ::settings().setConsangShown(false);
    ::settings().setInfoSrc(false);
    ::settings().setShowManifestationBox(false);
    ::settings().setBkColour(clWhite);
    ::settings().setScaling(1.0f);
    ::settings().setShowRomanNumeralsOnPrintout(true);
    ::settings().setShowFirstName(true);
    ::settings().textFont().Color = clBlack; // the name is the family's ink
    TFont &heading = ::settings().headingFont();
    heading.Name = QStringLiteral("Liberation Sans");
    heading.setSize(28);
    heading.Color = clBlue;
    const QByteArray note = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 "
                            "Seen twice\\par Tested\\par}";
    const QStringList noteWords = {
        QStringLiteral("Seen"), QStringLiteral("twice"), QStringLiteral("Tested")};

    object().FreeObjects();
    const int left = c.nameUnderLeftmost ? 12 : 50;
    addPlacedPeople(pedigree(),
                    {{female, -1, -1, left, 40},
                     {male, -1, -1, left + 20, 40},
                     {female, 0, 1, left, 60},
                     {male, 0, 1, left + 20, 60}});
    if (c.nameUnderLeftmost)
        pedigree().getSymbol(0)->setFirstName(
            QStringLiteral("Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft"));
    pedigree().setPositionsSetOnInput(true);
    bool useGraph = false;
    object().resetStructuredPedigree(true, useGraph);
    ASSERT_EQ(pedigree().NumGenerations(), 2);
    auto annotation = std::make_unique<TAnnotation>();
    annotation->stream() = note;
    annotation->setAnchorToSymbol(c.anchor);
    annotation->setAnchorXDev(c.deviation.X);
    annotation->setAnchorYDev(c.deviation.Y);
    pedigree().addAnnotation(std::move(annotation));
    // The family stands inside the window, scrolled or not.
    setDrawingOrigin(0, 0);
    const TInkPlaces window = inkPlaces(windowPainting(*fForm));
    ASSERT_FALSE(window.family.isEmpty());
    // Both numerals whole in the window: "II" is more than one stroke wide.
    ASSERT_FALSE(window.first.isEmpty());
    ASSERT_GT(window.second.width(), window.first.width() * 3 / 2);
    if (c.nameUnderLeftmost) {
        ASSERT_LT(window.family.left(), 20) << "the drawing reaches the window's left edge";
    }

    QTemporaryDir folder;
    setDrawingOrigin(c.origin.X, c.origin.Y);
    std::vector<std::pair<std::string, QImage>> outputs;
    outputs.emplace_back("the window", windowPainting(*fForm));
    for (const auto &[type, name] : {std::pair{soPNG, "drawing.png"},
                                     std::pair{soBMP, "drawing.bmp"},
                                     std::pair{soEMF, "drawing.svg"}}) {
        const QString file = folder.filePath(QLatin1String(name));
        scriptedPresenter().answerFile(file);
        ASSERT_TRUE(fForm->saveDrawingAs(type, nullptr)) << name;
        outputs.emplace_back(name, type == soEMF ? renderedSvgFile(file) : QImage(file));
    }
    const QString library = folder.filePath(QStringLiteral("library.png"));
    fForm->exportPNGAnonymously(library);
    outputs.emplace_back("the library's PNG", QImage(library));
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        QImage bitmap;
        object().copyToBitmap(bitmap, measure);
        outputs.emplace_back("copyToBitmap", bitmap);
    }
    for (const bool paged : {false, true}) {
        const QString stem =
            folder.filePath(paged ? QStringLiteral("paged") : QStringLiteral("fitted"));
        const QString print = stem + QStringLiteral(".pdf");
        const QString preview = stem + QStringLiteral("-preview.pdf");
        printAndPreview(paged, print, preview);
        EXPECT_EQ(drawingOrigin(), c.origin);
        for (const QString &file : {print, preview}) {
            const std::string name = QFileInfo(file).fileName().toStdString();
            ASSERT_EQ(pdfPageSizes(file).size(), 1u) << name;
            const QStringList shown = wordsWithInk(file, 1, folder.path());
            for (const QString &word :
                 noteWords + QStringList{QStringLiteral("I"), QStringLiteral("II")})
                EXPECT_TRUE(shown.contains(word)) << name << ": " << word.toStdString();
            const QString stem = QDir(folder.path()).filePath(QStringLiteral("colour"));
            outputs.emplace_back(name, renderedPdfPage(file, 1, 300, false, stem));
        }
    }

    for (const auto &[name, image] : outputs) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(image.isNull());
        const TInkPlaces shown = inkPlaces(image);
        ASSERT_FALSE(shown.family.isEmpty());
        // Drawing pixels to the output's: the family's ink is the window's, at the output's
        // scale.
        const double scaleX = double(shown.family.width()) / window.family.width();
        const double scaleY = double(shown.family.height()) / window.family.height();
        for (const auto &[mark, expected, what] : {std::tuple{shown.note, window.note, "the note"},
                                                   std::tuple{shown.first, window.first, "I"},
                                                   std::tuple{shown.second, window.second, "II"}}) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(mark.isEmpty()) << "no ink";
            // Inside the output, clear of its edges.
            EXPECT_GT(mark.left(), 0);
            EXPECT_GT(mark.top(), 0);
            EXPECT_LT(mark.right(), image.width() - 1);
            EXPECT_LT(mark.bottom(), image.height() - 1);
            const auto from = [](int at, int family, double scale) {
                return (at - family) / scale;
            };
            constexpr double kPixels = 3.0;
            EXPECT_NEAR(from(mark.left(), shown.family.left(), scaleX),
                        expected.left() - window.family.left(),
                        kPixels);
            EXPECT_NEAR(from(mark.right() + 1, shown.family.left(), scaleX),
                        expected.right() + 1 - window.family.left(),
                        kPixels);
            EXPECT_NEAR(from(mark.top(), shown.family.top(), scaleY),
                        expected.top() - window.family.top(),
                        kPixels);
            EXPECT_NEAR(from(mark.bottom() + 1, shown.family.top(), scaleY),
                        expected.bottom() + 1 - window.family.top(),
                        kPixels);
        }
    }
    setDrawingOrigin(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Notes,
                         PedigreeFormPrintPlaces,
                         ::testing::ValuesIn(kPlacesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PedigreeFormPrint, WarnsOfUnsetConsanguinityAndSources)
{
    const struct
    {
        const char *name;
        bool consanguinity;
        bool sources;
        const char *instruction;
    } cases[] = {
        {"both",
         true,
         true,
         "Note that you have not set the consanguinity or the sources for the pedigree."},
        {"sources", false, true, "Note that you have not set the sources for the pedigree."},
        {"consanguinity",
         true,
         false,
         "Note that you have not set the consanguinity for the pedigree."},
    };
    pedigree().setFamilyConsanguinity(1); // not known
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        ::settings().setConsangShown(c.consanguinity);
        ::settings().setInfoSrc(c.sources);
        scriptedPresenter().answerMessage(mrCancel);
        fForm->PrintPreviewAction()->trigger();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QString::fromUtf8(c.instruction));
        EXPECT_TRUE(scriptedPresenter().modals.empty()) << "Cancel ends the preview";
    }
}

TEST_F(PedigreeFormPrint, TheActionsStayWithoutAPrinterQueue)
{
    fForm->updateActions();
    EXPECT_TRUE(fForm->PrintPreviewAction()->isEnabled());
    EXPECT_TRUE(fForm->PrintSetupAction()->isEnabled());
    EXPECT_TRUE(fForm->PrintPreviewAction()->toolTip().indexOf(QStringLiteral("Not available"))
                < 0);
}

// The paged preview shows the information box as the paged print's first sheet lays it out: a
// family over several sheets whose box has one line in each column, too wide side by side on the
// page, so that the print gives each line a row of its own. Each line stands in the preview where
// it stands on paper, against its page.
TEST_F(PedigreeFormPrint, ThePagedPreviewsBoxIsLaidOutAsThePrintsFirstSheet)
{
    TViewAttributes &settings = ::settings();
    settings.setPrintPopup(false);
    settings.setDisplayPedigreeDescription(true);
    for (auto setter : {&TViewAttributes::setPedNum,
                        &TViewAttributes::setPedName,
                        &TViewAttributes::setPedCreated,
                        &TViewAttributes::setPedCreatedBy,
                        &TViewAttributes::setPedUpdated,
                        &TViewAttributes::setPedUpdatedBy,
                        &TViewAttributes::setConsangShown,
                        &TViewAttributes::setInfoSrc})
        (settings.*setter)(false);
    for (auto setter : {&TViewAttributes::setPedSize,
                        &TViewAttributes::setEthnic,
                        &TViewAttributes::setPedDatePrinted})
        (settings.*setter)(true);
    object().FreeObjects();
    addPlacedPeople(pedigree(), {{female, -1, -1, 20, 40}, {male, -1, -1, 220, 40}});
    pedigree().setPositionsSetOnInput(true);
    bool useGraph = false;
    object().resetStructuredPedigree(true, useGraph);

    QTemporaryDir folder;
    const QString print = folder.filePath(QStringLiteral("paged.pdf"));
    const QString preview = folder.filePath(QStringLiteral("paged-preview.pdf"));
    printToPdf(fForm->printer(), print);
    fForm->printer().setPageOrientation(QPageLayout::Portrait);
    QRectF firstPageBox; // in the preview's points
    printFromPreview(*fForm, [&](TPreviewForm &form) {
        form.ShowActionExecute();
        paintPreview(form, preview);
        const int n = std::max(form.xPages(), form.yPages());
        const double toPoints = 72.0 / TViewAttributes::screenPixelsPerInch();
        firstPageBox = QRectF((form.width() - form.sPageWidth()) / 2 * toPoints,
                              (form.height() - form.sPageHeight() - 50) * toPoints,
                              form.sPageWidth() / n * toPoints,
                              form.sPageHeight() / n * toPoints);
        EXPECT_GE(form.xPages(), 2) << "the family runs over several sheets";
    });
    const std::vector<QSizeF> sheets = pdfPageSizes(print);
    ASSERT_GE(sheets.size(), 2u);
    // The printable part of the first sheet, inside its margins of 25 mm.
    const double margin = 25 / 25.4 * 72;
    const QRectF page(
        margin, margin, sheets.front().width() - 2 * margin, sheets.front().height() - 2 * margin);
    // Where each line's label stands, against its page.
    const auto labels = [](const QString &file, const QRectF &within) {
        std::map<QString, QPointF> found;
        for (const auto &[word, box] : pdfWords(file, 1))
            if ((word == QLatin1String("size:") || word == QLatin1String("Ethnicities:")
                 || word == QLatin1String("printed:"))
                && within.contains(box.center()))
                found[word] = QPointF((box.left() - within.left()) / within.width(),
                                      (box.top() - within.top()) / within.height());
        return found;
    };
    const std::map<QString, QPointF> onPaper = labels(print, page);
    const std::map<QString, QPointF> shown = labels(preview, firstPageBox);
    ASSERT_EQ(onPaper.size(), 3u);
    ASSERT_EQ(shown.size(), 3u) << "the preview's box";
    // On paper a row each, one below the other.
    EXPECT_LT(onPaper.at(QStringLiteral("size:")).y(),
              onPaper.at(QStringLiteral("Ethnicities:")).y());
    EXPECT_LT(onPaper.at(QStringLiteral("Ethnicities:")).y(),
              onPaper.at(QStringLiteral("printed:")).y());
    for (const auto &[label, at] : onPaper) {
        SCOPED_TRACE(label.toStdString());
        EXPECT_NEAR(shown.at(label).x(), at.x(), 0.02);
        EXPECT_NEAR(shown.at(label).y(), at.y(), 0.01);
    }
}

// A family of eight with a two-line note whose box reaches past its lines, below the family or
// far to its right, printed from the paged preview: sheets on which nothing of the drawing falls
// (below the family, or between it and the note) are neither printed nor shown. Every printed
// sheet has ink, the note's words are all printed, and the preview outlines as many sheets as
// are printed, each with ink of its own.
TEST_F(PedigreeFormPrint, NoSheetWithoutAnyOfTheDrawingIsPrintedOrShown)
{
    const struct
    {
        const char *name;
        QPageLayout::Orientation orientation;
        bool description;
        TRect noteBox;
        int printed;
    } cases[] = {
        {"the box reaches a row of sheets below the family", QPageLayout::Portrait, true,
         {700, 950, 900, 1600}, 2},
        {"the note stands a column of sheets right of the family", QPageLayout::Landscape, false,
         {2700, 450, 3000, 520}, 2},
    };
    TViewAttributes &settings = ::settings();
    settings.setPrintPopup(false);
    settings.setScaling(1.0f);
    settings.setConsangShown(false);
    settings.setInfoSrc(false);
    object().FreeObjects();
    addPlacedPeople(pedigree(),
                    {{female, -1, -1, 70, 40},
                     {male, -1, -1, 90, 40},
                     {female, 0, 1, 60, 60},
                     {male, -1, -1, 80, 60},
                     {male, 0, 1, 100, 60},
                     {female, -1, -1, 120, 60},
                     {female, 2, 3, 70, 80},
                     {male, 4, 5, 110, 80}});
    pedigree().setPositionsSetOnInput(true);
    bool useGraph = false;
    object().resetStructuredPedigree(true, useGraph);
    pedigree().addAnnotation(std::make_unique<TAnnotation>());
    TAnnotation &note = *pedigree().getAnnotation(0);
    note.stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs24 "
                    "Seen twice\\par Tested\\par}";
    const QRgb green = toQColor(32768).rgb(); // the page outlines
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setDisplayPedigreeDescription(c.description);
        // Its lines at the box's corner; the box as the window last recorded it, larger.
        note.setPX(c.noteBox.Left);
        note.setPY(c.noteBox.Top);
        note.copyPosition();
        note.setObjectRect(c.noteBox);
        QTemporaryDir folder;
        const QString print = folder.filePath(QStringLiteral("paged.pdf"));
        printToPdf(fForm->printer(), print);
        fForm->printer().setPageOrientation(c.orientation);
        QImage painted;
        QRect pageBox; // one sheet's box in the preview
        int columns = 0;
        int rows = 0;
        printFromPreview(*fForm, [&](TPreviewForm &form) {
            form.ShowActionExecute();
            painted = QImage(form.size(), QImage::Format_RGB32);
            painted.fill(Qt::white);
            QPainter painter(&painted);
            form.FormPaint(painter);
            columns = form.xPages();
            rows = form.yPages();
            const int n = std::max(columns, rows);
            pageBox = QRect((form.width() - form.sPageWidth()) / 2,
                            form.height() - form.sPageHeight() - 50,
                            form.sPageWidth() / n,
                            form.sPageHeight() / n);
        });
        const int sheets = int(pdfPageSizes(print).size());
        EXPECT_EQ(sheets, c.printed);
        for (int sheet = 1; sheet <= sheets; ++sheet)
            EXPECT_FALSE(darkArea(pdfPage(print, sheet, folder.path(), 50), QRect(), 240).isEmpty())
                << "sheet " << sheet << " has no ink";
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        EXPECT_TRUE(searchedText(print).remove(blanks).contains(QStringLiteral("SeentwiceTested")));

        // The preview: a sheet is shown where its four sides are outlined, and has ink inside.
        EXPECT_GT(columns * rows, 0);
        int shown = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const QRect box = pageBox.translated(column * pageBox.width(), row * pageBox.height());
                const QPoint middle = box.center();
                const bool outlined = painted.pixel(middle.x(), box.top()) == green
                                      && painted.pixel(middle.x(), box.bottom() + 1) == green
                                      && painted.pixel(box.left(), middle.y()) == green
                                      && painted.pixel(box.right() + 1, middle.y()) == green;
                if (!outlined)
                    continue;
                ++shown;
                bool ink = false;
                for (int y = box.top() + 2; y < box.bottom() - 1 && !ink; ++y)
                    for (int x = box.left() + 2; x < box.right() - 1 && !ink; ++x)
                        ink = painted.pixel(x, y) != green && qGray(painted.pixel(x, y)) < 200;
                EXPECT_TRUE(ink) << "the preview's sheet at row " << row + 1 << ", column "
                                 << column + 1 << " has no ink";
            }
        EXPECT_EQ(shown, sheets) << "the preview shows the sheets printed";
    }
}
