#include "TPlacedFamilyWindow.h"
#include "database/uPedigreeDB.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uFolders.h"
#include "foundation/uGraphics.h"
#include "foundation/uIniFile.h"
#include "foundation/uMail.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSvgWriter.h"
#include "model/uAnnotations.h"
#include "model/uDebugDump.h"
#include "model/uDrawingStrings.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uRelationships.h"
#include "model/uTestResults.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

/** A mother, a father and their daughter, family "55", with its writes recorded. */
class DrawingExport : public PlacedFamilyWindowFixture
{
protected:
    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10}, {male, -1, -1, 30, 10}, {female, 0, 1, 20, 30}});
        pedigree().setPedigreeNumber(QStringLiteral("55"));
        layOutAsPlaced();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlacedFamilyWindowFixture::SetUp());
        ASSERT_TRUE(fFiles.isValid());
        SaveOptions().useNameOrNumber = soNumber;
        SaveOptions().spacer = QStringLiteral("_");
        SaveOptions().dateFormat.clear();
    }

    QString path(const QString &name) const { return QDir(fFiles.path()).filePath(name); }
    void clearFolders()
    {
        fSettings.setMetafileDir(QString());
        fSettings.setPNGDir(QString());
        fSettings.setJPEGDir(QString());
        fSettings.setBitmapDir(QString());
    }
    /**
     * The family saved under the name in the format (SVG or an image) and read back as an image:
     * the SVG as Qt's renderer draws it. A null image when it is not written.
     */
    QImage savedAs(const char *name, eSaveOptionsFileType type);
    /** Where the window's drawing of the family puts paint on a page with room all round. */
    QRect paintedWithRoomAround();
    /** The family made again: parents, their daughter and son on the right, at 96 ppi. */
    void parentsWithADaughterAndASon()
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10},
                         {male, -1, -1, 30, 10},
                         {female, 0, 1, 20, 30},
                         {male, 0, 1, 40, 30}});
        layOutAsPlaced();
        fSettings.setResolution(96, 96);
    }
    std::vector<eUserActionKinds> logged() const
    {
        std::vector<eUserActionKinds> kinds;
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("recordUserAction")))
            kinds.push_back(call.actionKind);
        return kinds;
    }

    QTemporaryDir fFiles;
    TFreshInstance<TSaveOptions> fOptions;
};

/** A written file read back: an image of its format, or an SVG document. */
bool readsBack(const QString &file, const char *format)
{
    if (qstrcmp(format, "svg") == 0) {
        QFile svg(file);
        if (!svg.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = svg.readAll();
        // The program's own readers (the snapshot browser, the snapshot store) take it.
        return text.contains("<svg") && text.contains("</svg>") && QSvgRenderer(text).isValid();
    }
    QImage image;
    // The corner is the margin: the drawing lies on white.
    return image.load(file, format) && image.width() > 50 && image.height() > 50
           && image.pixelColor(0, 0).lightness() > 245;
}

/** The smallest rectangle holding every pixel of the image darker than the lightness. */
QRect darkerThan(const QImage &image, int lightness)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < lightness)
                found |= QRect(x, y, 1, 1);
    return found;
}

/**
 * The paint of a saved image is as large as the drawing's paint on a page with room all round,
 * `whole`, and stands clear of the image's edges.
 */
void expectWholeInside(const QImage &image, const QRect &paint, const QRect &whole)
{
    EXPECT_NEAR(paint.width(), whole.width(), 2);
    EXPECT_NEAR(paint.height(), whole.height(), 2);
    EXPECT_GT(paint.left(), 2);
    EXPECT_GT(paint.top(), 2);
    EXPECT_LT(paint.right(), image.width() - 3) << image.width();
    EXPECT_LT(paint.bottom(), image.height() - 3) << image.height();
}

/** The smallest rectangle holding every dark pixel of the image. */
QRect inkOf(const QImage &image)
{
    return darkerThan(image, 100);
}

/** The smallest rectangle holding every pixel painted in any colour, however light. */
QRect paintOf(const QImage &image)
{
    return darkerThan(image, 240);
}

} // namespace

TEST_F(DrawingExport, EachFormatIsNamedItsFolderStoredWrittenAndLogged)
{
    struct Case
    {
        const char *name;
        eSaveOptionsFileType type;
        bool byOptions;
        const char *chosen;  // the save dialog's answer; null: named by the options
        const char *written; // the file expected
        const char *title;
        const char *filter;
        const char *proposed;
        eUserActionKinds logged;
        const char *format;
        QString (TViewAttributes::*folder)() const;
    };
    const Case cases[] = {
        {"PNG chosen as .jpeg",
         soPNG,
         false,
         "out/family.jpeg",
         "out/family.png",
         "Save to PNG file",
         "PNG files (*.png)",
         "55.png",
         uaSavePNG,
         "png",
         &TViewAttributes::PNGDir},
        {"JPEG",
         soJPG,
         false,
         "out/family.jpg",
         "out/family.jpg",
         "Save to JPEG file",
         "JPEG files (*.jpg)",
         "55.jpg",
         uaSaveJPeg,
         "jpeg",
         &TViewAttributes::JPEGDir},
        {"bitmap keeps its name",
         soBMP,
         false,
         "out/family.dib",
         "out/family.dib",
         "Save to bitmap file",
         "Bitmap files (*.bmp)",
         "55.bmp",
         uaSaveBitmap,
         "bmp",
         &TViewAttributes::BitmapDir},
        {"metafile chosen as .emf",
         soEMF,
         false,
         "out/family.emf",
         "out/family.svg",
         "Save to metafile",
         "Metafiles (*.svg)",
         "55.svg",
         uaSaveMetafile,
         "svg",
         &TViewAttributes::metafileDir},
        {"PNG by the options",
         soPNG,
         true,
         nullptr,
         "close/55_.png",
         "",
         "",
         "",
         uaSavePNG,
         "png",
         &TViewAttributes::PNGDir},
        {"JPEG by the options",
         soJPG,
         true,
         nullptr,
         "close/55_.jpg",
         "",
         "",
         "",
         uaSaveJPeg,
         "jpeg",
         &TViewAttributes::JPEGDir},
        {"bitmap by the options",
         soBMP,
         true,
         nullptr,
         "close/55_.bmp",
         "",
         "",
         "",
         uaSaveBitmap,
         "bmp",
         &TViewAttributes::BitmapDir},
        {"metafile by the options",
         soEMF,
         true,
         nullptr,
         "close/55_.svg",
         "",
         "",
         "",
         uaSaveMetafile,
         "svg",
         &TViewAttributes::metafileDir},
    };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("close"))));
    SaveOptions().fileLocation = path(QStringLiteral("close"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        fWriter.clear();
        clearFolders();
        const QString written = path(QLatin1String(c.written));
        SaveOptions().useFileType = c.type;
        if (!c.byOptions)
            scriptedPresenter().answerFile(path(QLatin1String(c.chosen)));
        EXPECT_TRUE(fForm->saveDrawingAs(c.type, c.byOptions ? &SaveOptions() : nullptr));
        EXPECT_TRUE(readsBack(written, c.format));
        if (c.byOptions) {
            EXPECT_TRUE(scriptedPresenter().files.empty());
        } else {
            ASSERT_EQ(scriptedPresenter().files.size(), 1u);
            const TFileRequest &asked = scriptedPresenter().files[0];
            EXPECT_EQ(asked.kind, TFileRequest::Save);
            EXPECT_EQ(asked.title, QLatin1String(c.title));
            EXPECT_EQ(asked.filter, QLatin1String(c.filter));
            EXPECT_EQ(asked.fileName, QLatin1String(c.proposed));
            EXPECT_EQ(asked.folder, fileDialogFolder(QString())) << "no folder of its own yet";
            if (QLatin1String(c.chosen) != QLatin1String(c.written)) {
                EXPECT_FALSE(QFile::exists(path(QLatin1String(c.chosen))));
            }
        }
        // That format's folder, and no other, is the file's.
        EXPECT_EQ((fSettings.*c.folder)(), QFileInfo(written).absolutePath() + QLatin1Char('/'));
        const QString folders = fSettings.metafileDir() + fSettings.PNGDir() + fSettings.JPEGDir()
                                + fSettings.BitmapDir();
        EXPECT_EQ(folders, (fSettings.*c.folder)());
        EXPECT_EQ(logged(), std::vector<eUserActionKinds>{c.logged});
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
    // The next dialog opens in the folder last written to.
    scriptedPresenter().reset();
    fSettings.setPNGDir(path(QStringLiteral("out/")));
    scriptedPresenter().answerFile(QString());
    EXPECT_FALSE(fForm->saveDrawingAs(soPNG, nullptr));
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files[0].folder, path(QStringLiteral("out/")));
}

// Before a format has a folder of its own, its dialog opens where the GEDCOM export's opens
// (and the print's: the documents folder, else the home folder), not where the process stands.
TEST_F(DrawingExport, AFirstSaveDialogOpensWhereTheGedcomExportOpens)
{
    const QString former = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fFiles.path()));
    clearFolders();
    fSettings.setGEDCOMDir(QString());
    scriptedPresenter().reset();
    scriptedPresenter().answerFile(QString());
    fForm->ExportGEDCOMActionExecute(false);
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const QString proposed = scriptedPresenter().files[0].folder;
    EXPECT_FALSE(proposed.isEmpty());
    for (const eSaveOptionsFileType type : {soPNG, soEMF, soJPG, soBMP}) {
        SCOPED_TRACE(int(type));
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(QString());
        EXPECT_FALSE(fForm->saveDrawingAs(type, nullptr));
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].folder, proposed);
    }
    QDir::setCurrent(former);
}

TEST_F(DrawingExport, AFailureIsToldUnderTheFormatsTitleAndNothingIsLogged)
{
    struct Case
    {
        eSaveOptionsFileType type;
        const char *file;
        const char *title;
    };
    const Case cases[] = {
        {soPNG, "x.png", "Save to PNG file"},
        {soJPG, "x.jpg", "Creating a JPEG file"},
        {soBMP, "x.bmp", "Save to bitmap file"},
        {soEMF, "x.svg", "Save to metafile"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        scriptedPresenter().reset();
        fWriter.clear();
        const QString file = path(QStringLiteral("missing/")) + QLatin1String(c.file);
        scriptedPresenter().answerFile(file);
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(fForm->saveDrawingAs(c.type, nullptr));
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, QLatin1String(c.title));
        EXPECT_EQ(
            told.instruction,
            QStringLiteral("There was a problem, probably with the size of the pedigree drawing"));
        EXPECT_TRUE(told.content.contains(file)) << told.content.toStdString();
        EXPECT_EQ(told.icon, int(tiError));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(logged().empty());

        // Cancel in the dialog: nothing written, told or logged.
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(QString());
        EXPECT_FALSE(fForm->saveDrawingAs(c.type, nullptr));
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_TRUE(logged().empty());
    }
}

// Options without a folder would write into whatever folder the process stands in.
TEST_F(DrawingExport, SaveDrawingWithoutAFileLocationWritesNothingAndSaysSo)
{
    const QString former = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fFiles.path()));
    SaveOptions().fileLocation.clear();
    SaveOptions().saveOption = soOnCommand;
    for (const eSaveOptionsFileType type : {soPNG, soJPG, soEMF, soBMP}) {
        SCOPED_TRACE(int(type));
        scriptedPresenter().reset();
        SaveOptions().useFileType = type;
        scriptedPresenter().answerMessage(mrOk);
        fForm->runAction(QStringLiteral("SaveDrawingAction"));
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("There is no file location"));
        EXPECT_TRUE(scriptedPresenter().files.empty());
    }
    EXPECT_TRUE(QDir(fFiles.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(logged().empty());
    QDir::setCurrent(former);
}

TEST_F(DrawingExport, SaveDrawingWritesTheOptionsFileType)
{
    SaveOptions().fileLocation = fFiles.path();
    SaveOptions().saveOption = soOnCommand;
    SaveOptions().useFileType = soBMP;
    fForm->updateActions();
    ASSERT_TRUE(fForm->action(QStringLiteral("SaveDrawingAction"))->isEnabled());
    fForm->runAction(QStringLiteral("SaveDrawingAction"));
    EXPECT_TRUE(readsBack(path(QStringLiteral("55_.bmp")), "bmp"));
    EXPECT_EQ(logged(), std::vector<eUserActionKinds>{uaSaveBitmap});
}

TEST_F(DrawingExport, ACopyTakesTheMarkedAreaAtLeastFiftyPixelsEachWay)
{
    struct Case
    {
        const char *name;
        bool marked;
        TRect area;
        QSize size; // empty: the whole drawing
    };
    const Case cases[] = {
        {"30 by 20", true, {5, 7, 35, 27}, {50, 50}},
        {"120 by 20", true, {0, 0, 120, 20}, {120, 50}},
        {"120 by 80", true, {10, 10, 130, 90}, {120, 80}},
        {"nothing marked", false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        fWriter.clear();
        QGuiApplication::clipboard()->clear();
        object().rubberBandDrawn = c.marked;
        object().rubberBand = c.area;
        setDrawingOrigin(13, 17);
        scriptedPresenter().answerMessage(mrOk);
        fForm->runAction(QStringLiteral("EditCopyAction"));
        EXPECT_EQ(drawingOrigin(), makePoint(13, 17));
        const QRect bounds = fForm->sharedMetafile().boundingRect();
        if (c.marked) {
            EXPECT_EQ(bounds.size(), c.size);
        } else {
            EXPECT_GT(bounds.width(), 100);
            EXPECT_GT(bounds.height(), 100);
        }
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
        const QImage image = qvariant_cast<QImage>(data->imageData());
        EXPECT_EQ(image.size(), bounds.size());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Copy pedigree drawing"));
        EXPECT_EQ(logged(), std::vector<eUserActionKinds>{uaCopyPed});
    }
    setDrawingOrigin(0, 0);
}

TEST_F(DrawingExport, TheOriginComesBackAfterAFailure)
{
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QStringLiteral("recordUserAction");
    };
    setDrawingOrigin(21, 34);
    object().rubberBandDrawn = true;
    object().rubberBand = TRect{40, 40, 200, 200};
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(fForm->makePedigreeMetafile(sendToClipboard));
    EXPECT_EQ(drawingOrigin(), makePoint(21, 34));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Copy pedigree drawing"));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("failed")));

    // The kinds that only keep the picture leave the failure to their caller, origin restored.
    fWriter.failWhen = nullptr;
    object().rubberBandDrawn = false;
    EXPECT_TRUE(fForm->makePedigreeMetafile(sendToMemoryForPrinter));
    EXPECT_EQ(drawingOrigin(), makePoint(21, 34));
    EXPECT_GT(fForm->sharedMetafile().boundingRect().width(), 100);
    setDrawingOrigin(0, 0);
}

TEST_F(DrawingExport, TheSnapshotIsAnSvgFileOfTheDrawing)
{
    const QString file = TPedigreeDBSource::snapshotFileName();
    QFile::remove(file);
    ASSERT_TRUE(makeDataFolders());
    EXPECT_TRUE(fForm->makePedigreeMetafile(sendToSnapshotFile));
    EXPECT_TRUE(readsBack(file, "svg"));
    // The drawing shows the family: other accounts may not read it.
    EXPECT_EQ(QFile::permissions(file)
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                     | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(logged().empty());
    QFile::remove(file);
}

TEST_F(DrawingExport, TheDebugDumpHasItsColumnsAndLeavesThePassKeyOut)
{
    ASSERT_TRUE(makeDataFolders());
    const QString settingsFile = TSettingsFiles::userSettingsFileName();
    ASSERT_TRUE(writeSideFileLines(settingsFile,
                                   {QStringLiteral("[Colours]"),
                                    QStringLiteral("Background=16777215"),
                                    QStringLiteral("[Pass key]"),
                                    QStringLiteral("Pass key=very secret"),
                                    QStringLiteral("Target=Clinic"),
                                    QStringLiteral("[Directories]"),
                                    QStringLiteral("PNGFileDir=/tmp/")}));
    person(0).setPtNo(QStringLiteral("P-1"));
    person(2).setPtNo(QStringLiteral("LONGPTNUMBER"));

    const QStringList lines = debugDumpLines(pedigree(), 3, -4, 640, 12345678);
    const QStringList expectedHead = {
        QStringLiteral("->->") + settingsFile,
        QStringLiteral("[Colours]"),
        QStringLiteral("Background=16777215"),
        QStringLiteral("[Directories]"),
        QStringLiteral("PNGFileDir=/tmp/"),
        QStringLiteral("->-> pedigree number -> 55"),
        QStringLiteral("->-> Pedigree dimensions"),
        QStringLiteral("XOrigin YOrigin Width   Height"),
        QStringLiteral("3       -4      640     12345678"),
        QStringLiteral("->-> individuals"),
        QStringLiteral(
            "ID      Mum     Dad     pX      pY      DelSym  Deleted PtNo    Sex     col"
            "     row     pos.X   pos.Y   anchor  to      XDev    YDev    x0      y0      "
            "x1      y1"),
    };
    ASSERT_GE(lines.size(), expectedHead.size() + 3 + 5);
    EXPECT_EQ(lines.mid(0, expectedHead.size()), expectedHead);
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("secret")));

    // One line per individual, every value in eight characters, left aligned.
    const qsizetype first = expectedHead.size();
    const TSymbol &daughter = person(2);
    const QString daughterLine = lines[first + 2];
    const QStringList daughterValues = {QStringLiteral("2"),
                                        QStringLiteral("0"),
                                        QStringLiteral("1"),
                                        QString::number(daughter.pX()),
                                        QString::number(daughter.pY()),
                                        QStringLiteral("-1"),
                                        QStringLiteral("0"),
                                        QStringLiteral("LONGPTNUMBER")};
    QString expectedStart;
    for (const QString &value : daughterValues)
        expectedStart += value.leftJustified(8);
    EXPECT_TRUE(daughterLine.startsWith(expectedStart)) << daughterLine.toStdString();
    EXPECT_TRUE(lines[first].startsWith(QStringLiteral("0       -1      -1      ")));
    EXPECT_TRUE(lines[first].contains(QStringLiteral("P-1     ")));
    // 21 values: the longer PtNo widens its line by what it overflows.
    EXPECT_EQ(lines[first].size(), 21 * 8);
    EXPECT_EQ(daughterLine.size(), 21 * 8 + 4);

    const qsizetype annotations = first + 3;
    EXPECT_EQ(lines[annotations], QStringLiteral("->-> annotations X & Y"));
    EXPECT_EQ(lines[annotations + 1],
              QStringLiteral("pX      pY      x0      y0      to      XDev    YDev"));
    EXPECT_EQ(lines[annotations + 2], QStringLiteral("->-> manifestations X & Y"));
    EXPECT_EQ(lines[annotations + 3],
              QStringLiteral("posX    posY    pX      pY      Left    Right   Width   Height"));
    EXPECT_EQ(lines[annotations + 4].size(), 8 * 8);
    EXPECT_EQ(lines.size(), annotations + 5);
    QFile::remove(settingsFile);
}

TEST_F(DrawingExport, DocumentPedigreeWritesTheDumpAndSaysWhatItHolds)
{
    ASSERT_TRUE(makeDataFolders());
    {
        TFreshInstance<TDebugDumpWriter> writer(TDebugDumpWriter{&writeDebugDumpFile});
        scriptedPresenter().answerMessage(mrCustomFirst);
        fForm->runAction(QStringLiteral("DocPedAction"));
    }
    const QString file = debugDumpFileName();
    EXPECT_TRUE(file.startsWith(folders::perUserDataFolder()));
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &told = scriptedPresenter().messages[0];
    EXPECT_EQ(told.title, QStringLiteral("Debug output"));
    EXPECT_EQ(told.instruction, QStringLiteral("The output has been saved to this file"));
    EXPECT_TRUE(told.content.startsWith(file));
    EXPECT_TRUE(told.content.contains(QStringLiteral("PtNo")));
    EXPECT_EQ(told.customButtons,
              QStringList({QStringLiteral("OK"), QStringLiteral("Send Email")}));
    EXPECT_EQ(told.defaultButton, 100);
    EXPECT_EQ(told.icon, int(tiQuestion));
    const std::optional<QStringList> written = readSideFileLines(file);
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->contains(QStringLiteral("->-> pedigree number -> 55")));
    QFile::remove(file);
}

TEST_F(DrawingExport, SendEmailHandsTheDumpToTheComposerForTheSupportAddress)
{
    ASSERT_TRUE(makeDataFolders());
    TMemIniFile &global = settingsFiles().globalSettings();
    global.WriteString(QStringLiteral("Support"),
                       QStringLiteral("Address"),
                       QStringLiteral("help@clinic.example"));
    global.WriteString(
        QStringLiteral("Support"), QStringLiteral("Name"), QStringLiteral("Help desk"));
    QStringList handed;
    TMailComposerGiven composer{[&](const QString &, const QStringList &arguments) {
        handed = arguments;
        return 0;
    }};
    const TScopedInstance<TMailComposerGiven> composerInPlace(composer);
    scriptedPresenter().answerMessage(mrCustomFirst + 1);
    writeDebugDumpFile(pedigree(), 0, 0, 10, 10);
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_TRUE(handed.contains(QStringLiteral("Debug file")));
    EXPECT_TRUE(handed.contains(QStringLiteral("This is the debug output for family 55")));
    EXPECT_TRUE(handed.contains(debugDumpFileName()));
    EXPECT_TRUE(handed.constLast().startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(handed.constLast().contains(QStringLiteral("help@clinic.example")));
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    QFile::remove(debugDumpFileName());
}

// The SVG's user units are the drawing's pixels, whatever the resolution: the settings'
// resolution only sets its size on paper.
TEST_F(DrawingExport, TheSvgShowsTheDrawingAsTheImagesDoSizedByTheSettingsResolution)
{
    for (const int resolution : {96, 300}) {
        SCOPED_TRACE(resolution);
        scriptedPresenter().reset();
        fSettings.setResolution(resolution, resolution);
        const QString file = path(QStringLiteral("drawing%1.svg").arg(resolution));
        scriptedPresenter().answerFile(file);
        ASSERT_TRUE(fForm->saveDrawingAs(soEMF, nullptr));
        const QImage image = qvariant_cast<QImage>([&] {
            scriptedPresenter().answerMessage(mrOk);
            fForm->runAction(QStringLiteral("EditCopyAction"));
            return QGuiApplication::clipboard()->mimeData()->imageData();
        }());
        QSvgRenderer svg(file);
        ASSERT_TRUE(svg.isValid());
        ASSERT_EQ(svg.viewBox().size(), image.size());
        QImage shown(svg.viewBox().size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            QPainter painter(&shown);
            svg.render(&painter);
        }
        const QRect expected = inkOf(image);
        const QRect drawn = inkOf(shown);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_NEAR(drawn.left(), expected.left(), 3);
        EXPECT_NEAR(drawn.top(), expected.top(), 3);
        EXPECT_NEAR(drawn.right(), expected.right(), 3);
        EXPECT_NEAR(drawn.bottom(), expected.bottom(), 3);

        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch onPaper =
            QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)mm\""))
                .match(QString::fromUtf8(text.readAll()));
        ASSERT_TRUE(onPaper.hasMatch());
        EXPECT_NEAR(
            onPaper.captured(1).toDouble(), svg.viewBox().width() * 25.4 / resolution, 0.01);
    }
}

/** The SVG document as Qt's renderer draws it on white at its view box's size. */
QImage renderedSvg(const QByteArray &document)
{
    QSvgRenderer svg(document);
    QImage image(svg.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

QImage DrawingExport::savedAs(const char *name, eSaveOptionsFileType type)
{
    const QString file = path(QLatin1String(name));
    scriptedPresenter().answerFile(file);
    EXPECT_TRUE(fForm->saveDrawingAs(type, nullptr)) << name;
    if (type != soEMF)
        return QImage(file);
    QFile svg(file);
    return svg.open(QIODevice::ReadOnly) ? renderedSvg(svg.readAll()) : QImage();
}

QRect DrawingExport::paintedWithRoomAround()
{
    QImage page(6000, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        const TDrawingOriginScope roomAround(-2000, -1000);
        TPainterCanvas canvas(&page);
        object().drawPedigree(pedigree(), canvas, clWhite, oBitmap, sendToNone);
    }
    return paintOf(page);
}

// The SVG file is drawn straight from the family and the clipboard's SVG from the recorded
// picture: both render to the same pixels, texts, symbols and lines alike.
TEST_F(DrawingExport, TheSvgFileRendersAsTheRecordedPictureDoes)
{
    pedigree().getSymbol(0)->setFirstName(QStringLiteral("Ann <&> Lee"));
    pedigree().getSymbol(2)->setFirstName(QStringLiteral("P312"));
    const QString file = path(QStringLiteral("straight.svg"));
    scriptedPresenter().answerFile(file);
    ASSERT_TRUE(fForm->saveDrawingAs(soEMF, nullptr));
    scriptedPresenter().answerMessage(mrOk);
    fForm->runAction(QStringLiteral("EditCopyAction"));
    const QByteArray copied =
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QImage straight = renderedSvg(written.readAll());
    const QImage played = renderedSvg(copied);
    ASSERT_EQ(straight.size(), played.size());
    ASSERT_FALSE(inkOf(played).isEmpty());
    int differing = 0;
    for (int y = 0; y < played.height(); ++y)
        for (int x = 0; x < played.width(); ++x)
            differing += straight.pixel(x, y) != played.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// The SVG is drawn from the frame measured once, on the canvas the export measures with: byte for
// byte the SVG of the same frame whose drawing is measured again on the SVG's own canvas, for the
// family as it stands, with a note never drawn, scrolled, with its texts at twice the scale, and
// with a wide note that the window showed.
TEST_F(DrawingExport, TheSvgDrawnFromTheFrameMeasuredOnceIsTheSvgMeasuredAgain)
{
    fSettings.setResolution(96, 96);
    const auto addNote = [this](const QByteArray &text, int dx) {
        auto note = std::make_unique<TAnnotation>();
        note->stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 "
                         + text + "\\par}";
        note->setPX(pedigree().getSymbol(1)->pX() + dx);
        note->setPY(pedigree().getSymbol(1)->pY());
        note->copyPosition();
        pedigree().addAnnotation(std::move(note));
    };
    // The export's SVG, and the SVG of its frame drawn as the controller draws a picture left to
    // measure itself.
    const auto bothSvgs = [this](const char *name) {
        const QString file = path(QLatin1String(name));
        scriptedPresenter().answerFile(file);
        EXPECT_TRUE(fForm->saveDrawingAs(soEMF, nullptr));
        QFile written(file);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray exported = written.readAll();

        const TDrawingOriginScope keptOrigin;
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        const QSize size = object().pictureFrame(measure).size;
        QByteArray again;
        QBuffer buffer(&again);
        buffer.open(QIODevice::WriteOnly);
        const QPicture picture;
        TSvgWriter svg(&buffer,
                       size,
                       QSize(picture.logicalDpiX(), picture.logicalDpiY()),
                       fSettings.pixelsPerInch());
        {
            TPainterCanvas canvas(&svg);
            canvas.painter()->fillRect(QRect(QPoint(0, 0), size), Qt::white);
            svg.setPlacedAsPicture(true);
            setDrawingOrigin(0, 0);
            object().drawPedigree(pedigree(), canvas, clWhite, oMetafile, sendToFile);
        }
        return std::pair{exported, again};
    };
    QByteArray wideLine;
    for (int i = 0; i < 10; ++i)
        wideLine += "seen in clinic with both parents ";
    struct TCase
    {
        const char *what;
        std::function<void()> change;
    };
    for (const TCase &c :
         {TCase{"as it stands", [] {}},
          TCase{"a note never drawn", [&] { addNote("Seen in clinic", 400); }},
          TCase{"scrolled", [] { setDrawingOrigin(-40, 25); }},
          TCase{"texts at twice the scale", [this] { fSettings.setScaling(2.0f); }},
          TCase{"a wide note shown",
                [&] {
                    addNote(wideLine, 200);
                    QImage screen(900, 700, QImage::Format_RGB32);
                    TPainterCanvas canvas(&screen);
                    object().PaintTo(canvas);
                }}}) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto [exported, again] = bothSvgs("frame.svg");
        ASSERT_TRUE(exported.contains("</svg>"));
        EXPECT_EQ(exported, again);
        EXPECT_FALSE(inkOf(renderedSvg(exported)).isEmpty());
    }
    setDrawingOrigin(0, 0);
}

// The PNG is drawn band by band from the family, not from the picture; it is cut as the picture
// is, so the four files show the same margins.
TEST_F(DrawingExport, ThePngHasTheMarginsOfThePicture)
{
    setDrawingOrigin(-40, 25);
    for (const auto &[type, name] : {std::pair{soPNG, "cut.png"}, std::pair{soBMP, "cut.bmp"}}) {
        scriptedPresenter().answerFile(path(QLatin1String(name)));
        ASSERT_TRUE(fForm->saveDrawingAs(type, nullptr));
    }
    EXPECT_EQ(drawingOrigin(), makePoint(-40, 25));
    const QImage png(path(QStringLiteral("cut.png")));
    const QImage bitmap(path(QStringLiteral("cut.bmp")));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), bitmap.size());
    EXPECT_EQ(inkOf(png), inkOf(bitmap));
    setDrawingOrigin(0, 0);
}

// The SVG, BMP and PNG of one family, with a note beside it, at 96 pixels an inch and a window
// background that is not white: one size, the drawing at one place, and the note's box white
// in every one of them as on paper.
TEST_F(DrawingExport, TheImageFilesHaveOneSizeOneDrawingAndAWhiteNote)
{
    fSettings.setResolution(96, 96);
    const TColor background = 0xC0FFC0;
    fSettings.setBkColour(background);
    auto note = std::make_unique<TAnnotation>();
    note->stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 "
                     "Seen in clinic\\par}";
    // Inside the drawing, below the mother and left of the daughter's line.
    note->setPX(pedigree().getSymbol(0)->pX());
    note->setPY(pedigree().getSymbol(0)->pY() + 10);
    note->copyPosition();
    pedigree().addAnnotation(std::move(note));
    // The window shows it first, as a family reopened is shown before it is saved.
    QImage window(800, 600, QImage::Format_RGB32);
    TPainterCanvas onWindow(&window);
    object().PaintTo(onWindow);

    struct Case
    {
        const char *name;
        eSaveOptionsFileType type;
        QImage image;
    };
    Case cases[] = {
        {"drawing.svg", soEMF, {}}, {"drawing.bmp", soBMP, {}}, {"drawing.png", soPNG, {}}};
    for (Case &c : cases) {
        scriptedPresenter().answerFile(path(QLatin1String(c.name)));
        ASSERT_TRUE(fForm->saveDrawingAs(c.type, nullptr)) << c.name;
        if (c.type == soEMF) {
            QFile svg(path(QLatin1String(c.name)));
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            c.image = renderedSvg(svg.readAll());
        } else {
            c.image = QImage(path(QLatin1String(c.name)));
        }
        ASSERT_FALSE(c.image.isNull()) << c.name;
    }
    const QImage &svg = cases[0].image;
    const QRect ink = inkOf(svg);
    ASSERT_FALSE(ink.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.size(), svg.size());
        const QRect drawn = inkOf(c.image);
        EXPECT_NEAR(drawn.left(), ink.left(), 2);
        EXPECT_NEAR(drawn.top(), ink.top(), 2);
        EXPECT_NEAR(drawn.right(), ink.right(), 2);
        EXPECT_NEAR(drawn.bottom(), ink.bottom(), 2);
        const QRgb windowColour = toQColor(background).rgb();
        int backgroundPixels = 0;
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                backgroundPixels += c.image.pixel(x, y) == windowColour;
        EXPECT_EQ(backgroundPixels, 0);
    }
}

// The family stands at the drawing's left edge: the daughter's symbol and the sibship line
// reach left of the drawing origin. The PNG and the JPEG made without the window and the bitmap
// copy are the window's own picture: one size, the same ink, whole and clear of the edges.
TEST_F(DrawingExport, ThePicturesMadeWithoutTheWindowHoldEveryLine)
{
    object().FreeObjects();
    addPlacedPeople(pedigree(),
                    {{female, -1, -1, 10, 10},
                     {male, -1, -1, 30, 10},
                     {female, 0, 1, 0, 30},
                     {male, 0, 1, 40, 30}});
    layOutAsPlaced();
    fSettings.setResolution(96, 96);
    const QRect whole = paintedWithRoomAround();
    const QImage fromWindow = savedAs("window.png", soPNG);
    ASSERT_FALSE(fromWindow.isNull());
    expectWholeInside(fromWindow, paintOf(fromWindow), whole);
    const QRect windowInk = inkOf(fromWindow);

    fForm->exportPNGAnonymously(path(QStringLiteral("library.png")));
    fForm->exportJPEGAnonymously(path(QStringLiteral("library.jpg")));
    std::map<std::string, QImage> images{
        {"library.png", QImage(path(QStringLiteral("library.png")))},
        {"library.jpg", QImage(path(QStringLiteral("library.jpg")))}};
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        object().copyToBitmap(images["bitmap copy"], measure);
    }
    for (const auto &[name, image] : images) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), fromWindow.size());
        const QRect ink = inkOf(image);
        EXPECT_NEAR(ink.left(), windowInk.left(), 2);
        EXPECT_NEAR(ink.top(), windowInk.top(), 2);
        EXPECT_NEAR(ink.right(), windowInk.right(), 2);
        EXPECT_NEAR(ink.bottom(), windowInk.bottom(), 2);
    }
    EXPECT_EQ(logged(), (std::vector<eUserActionKinds>{uaSavePNG, uaSavePNG, uaSaveJPeg}));
}

// The family typed at three markers, shown in boxes coloured by their origin under each person,
// with the markers' names left of the leftmost: the SVG, the bitmap, the PNG and the picture
// made without the window have one size, whatever the window showed last and in whichever order
// they are made, and hold the blocks and names whole.
TEST_F(DrawingExport, TheExportsOfAFamilyWithBoxedMarkersHaveOneSize)
{
    fSettings.setResolution(96, 96);
    const QStringList markers{
        QStringLiteral("D1S101"), QStringLiteral("D1S102"), QStringLiteral("D1S103")};
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        for (int m = 0; m < markers.size(); ++m)
            person(i).Markers().AddMarker(markers[m],
                                          QStringLiteral("1"),
                                          i + m + 1,
                                          0,
                                          11,
                                          m + 2,
                                          0,
                                          13,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          m + 1,
                                          true);
    pedigree().CurrentMarkers() = markers;
    fSettings.setShowGeneticMarkers(true);
    fSettings.setMarkerPrintType(mpBoxed);
    fSettings.setChromosomeOrSet(QStringLiteral("1"));
    const QRect whole = paintedWithRoomAround();

    for (const bool svgFirst : {true, false}) {
        SCOPED_TRACE(svgFirst ? "the SVG first" : "the SVG last");
        // The window shows the family scrolled, as a user leaves it.
        {
            const TDrawingOriginScope scrolled(-120, 35);
            QImage window(800, 600, QImage::Format_RGB32);
            TPainterCanvas onWindow(&window);
            object().PaintTo(onWindow);
        }
        std::vector<std::pair<const char *, eSaveOptionsFileType>> order = {
            {"boxed.svg", soEMF}, {"boxed.bmp", soBMP}, {"boxed.png", soPNG}};
        if (!svgFirst)
            std::rotate(order.begin(), order.begin() + 1, order.end());
        std::map<std::string, QImage> images;
        for (const auto &[name, type] : order)
            images[name] = savedAs(name, type);
        {
            QImage probe(1, 1, QImage::Format_RGB32);
            TPainterCanvas measure(&probe);
            object().copyToBitmap(images["without the window"], measure);
        }
        const QSize size = images["boxed.svg"].size();
        ASSERT_FALSE(size.isEmpty());
        for (const auto &[name, image] : images) {
            SCOPED_TRACE(name);
            EXPECT_EQ(image.size(), size);
            expectWholeInside(image, paintOf(image), whole);
        }
    }
}

// A note the family has never drawn, placed right of it, and the couple's name written over their
// line far past the mother on the left come out whole in the SVG and the PNG: their ink and the
// family's make up what the same drawing shows on a page with room all round, away from the
// image's edges. Also a note whose line is wider than the family, which the image's room would
// let run longer than it was measured.
TEST_F(DrawingExport, TheImageFilesHoldANoteNeverDrawnAndALongNameOverTheLine)
{
    // The resolution of the images, at which the note is as large in each of them.
    fSettings.setResolution(96, 96);
    TDrawingControls controls = fSettings.DrawingControls();
    controls.include(dcShowMarriageNames);
    fSettings.setDrawingControls(controls);
    QString name;
    for (int i = 0; i < 12; ++i)
        name += QStringLiteral("married twice ");
    ASSERT_GT(pedigree().numRelationships(), 0);
    TRelationship *couple = pedigree().getRelationship(0);
    TFamAttributes *attributes =
        pedigree().famAttributes().locateWithCreate(couple->Mum(), couple->Dad());
    attributes->setName(name.trimmed());
    couple->setAttributes(attributes);
    QByteArray wideLine;
    for (int i = 0; i < 8; ++i)
        wideLine += "seen in clinic with both parents ";
    for (const QByteArray &text : {QByteArray("Seen in clinic"), wideLine.trimmed()}) {
        SCOPED_TRACE(text.toStdString());
        while (pedigree().numAnnotations() > 0)
            pedigree().removeAnnotationObject(pedigree().getAnnotation(0));
        auto note = std::make_unique<TAnnotation>();
        note->stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 "
                         + text + "\\par}";
        note->setPX(pedigree().getSymbol(1)->pX() + 600);
        note->setPY(pedigree().getSymbol(1)->pY());
        note->copyPosition();
        pedigree().addAnnotation(std::move(note));

        QImage svg;
        QImage png;
        scriptedPresenter().answerFile(path(QStringLiteral("drawing.svg")));
        ASSERT_TRUE(fForm->saveDrawingAs(soEMF, nullptr));
        {
            QFile file(path(QStringLiteral("drawing.svg")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            svg = renderedSvg(file.readAll());
        }
        scriptedPresenter().answerFile(path(QStringLiteral("drawing.png")));
        ASSERT_TRUE(fForm->saveDrawingAs(soPNG, nullptr));
        png = QImage(path(QStringLiteral("drawing.png")));

        // The same drawing with room all round.
        QImage page(4000, 2000, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            const TDrawingOriginScope roomAround(-1500, -500);
            TPainterCanvas canvas(&page);
            object().drawPedigree(pedigree(), canvas, clWhite, oBitmap, sendToNone);
        }
        const QRect whole = inkOf(page);
        ASSERT_GT(whole.left(), 0);
        ASSERT_LT(whole.right(), page.width() - 1);
        for (const auto &[what, image] : {std::pair{"svg", &svg}, std::pair{"png", &png}}) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(image->isNull());
            const QRect ink = inkOf(*image);
            EXPECT_NEAR(ink.width(), whole.width(), 2);
            EXPECT_NEAR(ink.height(), whole.height(), 2);
            EXPECT_GT(ink.left(), 2);
            EXPECT_GT(ink.top(), 2);
            EXPECT_LT(ink.right(), image->width() - 3);
            EXPECT_LT(ink.bottom(), image->height() - 3);
        }
    }
}

// A note right of the family, and the reason the daughter has no children written under her
// wider than the family, come out whole in the SVG and the PNG at every resolution of the
// settings, not only at the screen's, whether the family has never drawn the note or the window
// last drew it scrolled right and down; also a note with a line, or a word, wider than the family
// and the window.
TEST_F(DrawingExport, ANoteAndAReasonAreWholeInTheImageFilesAtEveryResolution)
{
    person(2).setNoIssue(true);
    person(2).setNoIssueReason(
        QStringLiteral("no children by choice, as both of them told us in the clinic"));
    QByteArray wideLine;
    for (int i = 0; i < 12; ++i)
        wideLine += "seen in clinic with both parents ";
    const struct
    {
        const char *name;
        QByteArray text;
    } notes[] = {
        {"a short note", "Seen in clinic"},
        {"a line wider than the window", wideLine.trimmed()},
        {"a word wider than the family",
         "Pneumonoultramicroscopicsilicovolcanoconiosis"
         "pneumonoultramicroscopicsilicovolcanoconiosis"},
    };
    for (const auto &n : notes)
        for (const int resolution : {96, 150, 300}) {
            for (const bool shownScrolled : {false, true}) {
                SCOPED_TRACE(n.name);
                SCOPED_TRACE(resolution);
                SCOPED_TRACE(shownScrolled ? "shown scrolled" : "never drawn");
                fSettings.setResolution(resolution, resolution);
                while (pedigree().numAnnotations() > 0)
                    pedigree().removeAnnotationObject(pedigree().getAnnotation(0));
                auto note = std::make_unique<TAnnotation>();
                note->stream() =
                    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 " + n.text
                    + "\\par}";
                note->setPX(pedigree().getSymbol(1)->pX() + 300);
                note->setPY(pedigree().getSymbol(1)->pY());
                note->copyPosition();
                pedigree().addAnnotation(std::move(note));
                if (shownScrolled) {
                    QImage window(800, 600, QImage::Format_RGB32);
                    TPainterCanvas onWindow(&window);
                    const TDrawingOriginScope scrolled(200, 20);
                    object().PaintTo(onWindow);
                }

                scriptedPresenter().answerFile(path(QStringLiteral("note.svg")));
                ASSERT_TRUE(fForm->saveDrawingAs(soEMF, nullptr));
                QFile file(path(QStringLiteral("note.svg")));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QImage svg = renderedSvg(file.readAll());
                scriptedPresenter().answerFile(path(QStringLiteral("note.png")));
                ASSERT_TRUE(fForm->saveDrawingAs(soPNG, nullptr));
                const QImage png(path(QStringLiteral("note.png")));
                for (const auto &[what, image] : {std::pair{"svg", &svg}, std::pair{"png", &png}}) {
                    SCOPED_TRACE(what);
                    ASSERT_FALSE(image->isNull());
                    const QRect ink = inkOf(*image);
                    EXPECT_GT(ink.left(), 2);
                    EXPECT_GT(ink.top(), 2);
                    EXPECT_LT(ink.right(), image->width() - 3) << image->width();
                    EXPECT_LT(ink.bottom(), image->height() - 3) << image->height();
                }
            }
        }
}

// A long name under the person who stands rightmost and lowest comes out whole in the SVG and
// the PNG at every scale of the drawing, measured as large as the drawing draws it: the paint
// makes up what the same drawing shows on a page with room all round, and right of it and below
// it the image leaves the margin of one separation, no less and no more.
TEST_F(DrawingExport, ALongNameIsWholeInTheImageFilesAtEveryScale)
{
    parentsWithADaughterAndASon();
    fSettings.setShowFirstName(true);
    fSettings.setShowLastName(true);
    person(3).setFirstName(QStringLiteral("Bartholomew Maximilian Alexander"));
    person(3).setLastName(QStringLiteral("Featherstonehaugh-Cholmondeley"));
    struct Case
    {
        const char *name;
        eSaveOptionsFileType type;
    };
    const Case formats[] = {{"drawing.svg", soEMF}, {"drawing.png", soPNG}};
    for (const int percent : {50, 100, 150, 250}) {
        SCOPED_TRACE(percent);
        fSettings.setScalingUnchecked(float(percent) / 100.0f);
        // The same drawing with room all round.
        const QRect whole = paintedWithRoomAround();
        ASSERT_GT(whole.left(), 0);
        ASSERT_LT(whole.right(), 6000 - 1);
        ASSERT_LT(whole.bottom(), 3000 - 1);
        for (const Case &c : formats) {
            SCOPED_TRACE(c.name);
            const QImage image = savedAs(c.name, c.type);
            ASSERT_FALSE(image.isNull());
            const QRect paint = paintOf(image);
            expectWholeInside(image, paint, whole);
            // Right of the name and below it, the margin of one separation.
            EXPECT_NEAR(image.width() - 1 - paint.right(), fSettings.SeparationUnits(), 3);
            EXPECT_NEAR(image.height() - 1 - paint.bottom(), fSettings.SeparationUnits(), 3);
        }
    }
}

// Probands at the outer people, each arrow at the corner that points out of the family, come out
// whole in the SVG and the PNG with their letters, at the screen's scale and enlarged: the images
// hold what the same drawing shows on a page with room all round. Below, the arrows slide out
// along their lines past long names, far beyond the margin round the family's texts.
TEST_F(DrawingExport, TheProbandArrowsAreWholeInTheImageFiles)
{
    parentsWithADaughterAndASon();
    fSettings.setShowFirstName(true);
    for (const int below : {2, 3})
        person(below).setFirstName(QStringLiteral("Bartholomew Maximilian Alexander"));
    const std::pair<int, eProbandPos> arrows[] = {
        {0, pULeft}, {1, pURight}, {2, pLLeft}, {3, pLRight}};
    for (const auto &[index, pos] : arrows) {
        person(index).setProbandStatus(proband);
        person(index).setProbandPos(pos);
        pedigree().addProband(&person(index));
    }
    for (const int percent : {100, 250}) {
        SCOPED_TRACE(percent);
        fSettings.setScalingUnchecked(float(percent) / 100.0f);
        const QRect whole = paintedWithRoomAround();
        for (const auto &[name, type] :
             {std::pair{"arrows.svg", soEMF}, std::pair{"arrows.png", soPNG}}) {
            SCOPED_TRACE(name);
            const QImage image = savedAs(name, type);
            ASSERT_FALSE(image.isNull());
            const QRect paint = paintOf(image);
            expectWholeInside(image, paint, whole);
        }
    }
}

// A text font made at another resolution than the screen's (a font file brought from a screen
// of fewer or more pixels an inch) is written by each output in the same points, larger or
// smaller in its pixels: the window, the bitmap, the PNG, the SVG and the picture a print plays
// each write the mother's names, dates, age, test result and comment a line below one another,
// none running into the line above.
TEST_F(DrawingExport, TheTextsOfASymbolStandApartInEveryOutputAtEveryFontResolution)
{
    fSettings.setShowFirstName(true);
    fSettings.setShowLastName(true);
    fSettings.setShowDOB(true);
    fSettings.setShowDOD(true);
    fSettings.setShowAge(true);
    fSettings.setShowAgeUpR(false);
    fSettings.setShowTestResults(true);
    fSettings.setShowComment(true);
    fSettings.setCommentTopLeft(false);
    TSymbol &mother = person(0);
    mother.setFirstName(QStringLiteral("Margaret"));
    mother.setLastName(QStringLiteral("Hollingsworth"));
    mother.setIndState(Deceased);
    mother.DOB().setAsDateTime(QDate(1931, 3, 12));
    mother.DOD().setAsDateTime(QDate(1999, 11, 2));
    mother.setAgeStr(QStringLiteral("68"));
    auto test = std::make_unique<TTestResult>();
    test->ttResultOutput = QStringLiteral("BRCA1: +ve");
    test->ttAddDescription = true;
    test->ttDetail = QStringLiteral("c.68_69del");
    mother.testResults().push_back(std::move(test));
    mother.setComment({QStringLiteral("Seen in clinic"), QStringLiteral("with her sister")});

    const auto textsApart = [this](const char *output) {
        SCOPED_TRACE(output);
        std::map<int, std::vector<const TDrawingString *>> bySymbol;
        for (const auto &text : pedigree().drawingStrings())
            bySymbol[text->symbolID()].push_back(text.get());
        ASSERT_EQ(bySymbol[0].size(), 8u); // names, age, dates, result twice, comment twice
        for (const auto &[symbol, texts] : bySymbol)
            for (std::size_t i = 1; i < texts.size(); ++i)
                EXPECT_GE(texts[i]->calculatedPosition().Top,
                          texts[i - 1]->calculatedPosition().Bottom)
                    << "symbol " << symbol << ": \"" << texts[i]->str().toStdString()
                    << "\" runs into \"" << texts[i - 1]->str().toStdString() << '"';
    };
    const TFont programFont = fSettings.textFont();
    for (const int fontResolution : {72, programFont.PixelsPerInch, 144}) {
        SCOPED_TRACE(fontResolution);
        fSettings.textFont() = programFont.forResolution(fontResolution);

        QImage window(800, 600, QImage::Format_RGB32);
        TPainterCanvas onWindow(&window);
        object().PaintTo(onWindow);
        textsApart("window");
        for (const auto &[name, type] : {std::pair{"texts.bmp", soBMP},
                                         std::pair{"texts.png", soPNG},
                                         std::pair{"texts.svg", soEMF}}) {
            scriptedPresenter().answerFile(path(QString::fromLatin1(name)));
            ASSERT_TRUE(fForm->saveDrawingAs(type, nullptr));
            textsApart(name);
        }
        QPicture print;
        object().copyToMetafile(print, oMetafile, sendToMemoryForPrinter);
        textsApart("print");
    }
}
