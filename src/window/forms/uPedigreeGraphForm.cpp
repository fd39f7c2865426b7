#include "window/forms/uPedigreeGraphForm.h"

#include "dataentry/forms/uMemoForm.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "ui_uPedigreeGraphForm.h"
#include "window/forms/uGuardedAction.h"
#include "window/forms/uPreviewForm.h"
#include "window/forms/uScaleDlg.h"
#include "window/uPedigreeGraph.h"
#include "window/uWindowMessages.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPixmap>
#include <QSaveFile>
#include <QShowEvent>
#include <QSvgGenerator>
#include <QTimer>

#include <cmath>
#include <exception>

namespace {

const QString kMarriageGraphs = QStringLiteral("Marriage graphs");
const QString kJPEGDirectory = QStringLiteral("JPEG directory");
const QString kEMFDirectory = QStringLiteral("EMF directory");
constexpr int kHelpTopic = 230;

QString withSuffix(const QString &fileName, const QString &suffix)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

} // namespace

TPedigreeGraphForm::TPedigreeGraphForm(QWidget *parent, TPedigree &pedigree)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPedigreeGraphForm>())
    , fGraph(std::make_unique<TPedigreeGraph>(pedigree))
    , fMemoForm(new TMemoForm(this))
{
    fUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    fUi->FitAction->setCheckable(true);
    fUi->EMFAction->setEnabled(false);
    updateActions();

    const auto bind = [this](QAction *action, void (TPedigreeGraphForm::*routine)()) {
        connectGuardedAction(action, this, [this, routine] { (this->*routine)(); });
    };
    bind(fUi->SaveJPEGAction, &TPedigreeGraphForm::SaveJPEGActionExecute);
    bind(fUi->EMFAction, &TPedigreeGraphForm::EMFActionExecute);
    bind(fUi->PNGAction, &TPedigreeGraphForm::PNGActionExecute);
    bind(fUi->CopyAction, &TPedigreeGraphForm::CopyActionExecute);
    bind(fUi->FitAction, &TPedigreeGraphForm::FitActionExecute);
    bind(fUi->NamesAction, &TPedigreeGraphForm::NamesActionExecute);
    bind(fUi->ViewAction, &TPedigreeGraphForm::ViewActionExecute);
    bind(fUi->DotOutputAction, &TPedigreeGraphForm::DotOutputActionExecute);
    bind(fUi->HelpAction, &TPedigreeGraphForm::HelpActionExecute);
    bind(fUi->ExitAction, &TPedigreeGraphForm::ExitActionExecute);
    bind(fUi->ScaleAction, &TPedigreeGraphForm::ScaleActionExecute);
    bind(fUi->PrintAction, &TPedigreeGraphForm::PrintActionExecute);
    connect(fUi->ScaleBar, &QSlider::valueChanged, this, &TPedigreeGraphForm::ScaleBarChange);
}

TPedigreeGraphForm::~TPedigreeGraphForm() = default;

void TPedigreeGraphForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Drawn once the window is up, so that it repaints while dot runs.
    if (!fFormShown)
        QTimer::singleShot(0, this, [this] {
            try {
                FormShow();
            } catch (const std::exception &error) {
                tellDotFailure(QString::fromLocal8Bit(error.what()), QString());
            }
        });
}

void TPedigreeGraphForm::FormShow()
{
    if (fFormShown)
        return;
    fFormShown = true;
    if (!settings().getAnalysis(eaDot).isAvailable()) {
        tellDotNotAvailable();
        return;
    }
    fGraph->setDisplayNames(true);
    fUi->NamesAction->setChecked(true);
    QImage drawn;
    if (fGraph->writeDotFile() && fGraph->runDot(doJPEG)) {
        if (drawn.load(TPedigreeGraph::jpegFile(), "JPEG")) {
            fPicture = drawn;
            settings().setGraphScale(1.0f);
            setWindowState(windowState() | Qt::WindowMaximized);
            fUi->EMFAction->setEnabled(true);
        } else {
            tellDotFailure(QStringLiteral("The picture dot drew could not be read."),
                           TPedigreeGraph::jpegFile());
        }
    } else {
        tellDotFailure(fGraph->errorString(), fGraph->errorDetails());
    }
    if (fPicture.isNull())
        fPicture.load(TPedigreeGraph::fallbackPicture());
    updateActions();
    FormPaint();
}

void TPedigreeGraphForm::updateActions()
{
    const bool drawn = fUi->EMFAction->isEnabled();
    for (QAction *action : {fUi->SaveJPEGAction,
                            fUi->FitAction,
                            fUi->NamesAction,
                            fUi->ViewAction,
                            fUi->CopyAction,
                            fUi->ScaleAction,
                            fUi->PrintAction})
        action->setEnabled(drawn);
}

void TPedigreeGraphForm::FormPaint()
{
    const double scale = settings().graphScale();
    if (fPicture.isNull()) {
        fUi->PedigreeImage->clear();
        fUi->PedigreeImage->resize(0, 0);
    } else {
        fUi->PedigreeImage->setPixmap(QPixmap::fromImage(fPicture));
        fUi->PedigreeImage->resize(int(std::lround(fPicture.width() * scale)),
                                   int(std::lround(fPicture.height() * scale)));
    }
    const QSignalBlocker quiet(fUi->ScaleBar);
    fUi->ScaleBar->setValue(int(std::lround(scale * 100)));
}

void TPedigreeGraphForm::ScaleBarChange(int position)
{
    settings().setGraphScale(float(std::lround(position / 10.0) / 10.0));
    FormPaint();
}

void TPedigreeGraphForm::ScaleActionExecute()
{
    openScaleDlg(fScaleDlg, this, sfMarriageNode, false, [this] { FormPaint(); });
}

TScaleDlg *TPedigreeGraphForm::scaleDialog() const
{
    return fScaleDlg;
}

void TPedigreeGraphForm::PrintActionExecute()
{
    if (!fUi->EMFAction->isEnabled() || fPicture.isNull())
        return;
    if (!fPrinter) {
        if (!fOwnPrinter)
            fOwnPrinter = std::make_unique<QPrinter>();
        fPrinter = fOwnPrinter.get();
    }
    const QSize size = fUi->PedigreeImage->size().isEmpty() ? fPicture.size()
                                                            : fUi->PedigreeImage->size();
    QPicture drawing;
    {
        QPainter painter(&drawing);
        painter.drawImage(QRect(QPoint(0, 0), size), fPicture);
    }
    drawing.setBoundingRect(QRect(QPoint(0, 0), size));
    TPreviewForm preview(this, *fPrinter);
    preview.basePedigree = &fGraph->pedigree();
    preview.pedWidth = size.width();
    preview.pedHeight = size.height();
    preview.AssignMetafile(drawing, oMarriageNode);
    presenter().execModal(preview);
}

void TPedigreeGraphForm::customEvent(QEvent *event)
{
    if (event->type() == TWindowMessage::eventType(kScaleDialogClosedMessage))
        releaseScaleDlg(fScaleDlg);
    else
        QDialog::customEvent(event);
}

void TPedigreeGraphForm::done(int result)
{
    releaseScaleDlg(fScaleDlg);
    QDialog::done(result);
}

void TPedigreeGraphForm::FitActionExecute()
{
    // The action's check mark has already been toggled by the click.
    const bool fitted = fUi->FitAction->isChecked();
    if (!fitted || fPicture.isNull()) {
        settings().setGraphScale(1.0f);
        fUi->FitAction->setText(QStringLiteral("Fit to window"));
    } else {
        const QSize area = fUi->ScrollBox->viewport()->size();
        const double across = double(area.width()) / fPicture.width();
        const double down = double(area.height()) / fPicture.height();
        settings().setGraphScale(float(std::min(across, down)));
        fUi->FitAction->setText(QStringLiteral("Full size"));
    }
    FormPaint();
}

void TPedigreeGraphForm::NamesActionExecute()
{
    // The lines are built once per window: the flag shows in the next window.
    fGraph->setDisplayNames(fUi->NamesAction->isChecked());
    FormPaint();
}

QString
TPedigreeGraphForm::askFile(const QString &key, const QString &suffix, const QString &filter) const
{
    TMemIniFile &user = settingsFiles().userSettings();
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.folder = fileDialogFolder(user.ReadString(kMarriageGraphs, key, QString()));
    request.fileName =
        fGraph->pedigree().PedigreeNumber() + QStringLiteral(" marriage node graph.") + suffix;
    request.defaultSuffix = suffix;
    request.filter = filter;
    const QString chosen = presenter().chooseFile(request);
    if (!chosen.isEmpty())
        user.WriteString(
            kMarriageGraphs, key, folders::withSlash(QFileInfo(chosen).absolutePath()));
    return chosen;
}

void TPedigreeGraphForm::tellNotSaved(const QString &title, const QString &fileName) const
{
    showMessageDialog(
        title, QStringLiteral("The graph could not be saved."), fileName, cbOK, 0, tiError);
}

void TPedigreeGraphForm::SaveJPEGActionExecute()
{
    const QString fileName = askFile(
        kJPEGDirectory, QStringLiteral("jpeg"), QStringLiteral("JPEG files (*.jpeg *.jpg)"));
    if (!fileName.isEmpty() && !fPicture.save(fileName, "JPEG"))
        tellNotSaved(QStringLiteral("JPEG"), fileName);
}

QByteArray TPedigreeGraphForm::pictureAsSvg() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size = fPicture.isNull() ? QSize(1, 1) : fPicture.size();
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg))
        return QByteArray();
    if (!fPicture.isNull())
        painter.drawImage(0, 0, fPicture);
    painter.end();
    return buffer.data();
}

bool TPedigreeGraphForm::writeSvg(const QString &fileName) const
{
    const QByteArray svg = pictureAsSvg();
    QSaveFile file(fileName);
    return !svg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size()
           && file.commit();
}

void TPedigreeGraphForm::EMFActionExecute()
{
    QString fileName =
        askFile(kEMFDirectory, QStringLiteral("svg"), QStringLiteral("SVG files (*.svg)"));
    if (fileName.isEmpty())
        return;
    if (fileName.endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive))
        fileName = withSuffix(fileName, QStringLiteral("svg"));
    if (!writeSvg(fileName))
        tellNotSaved(QStringLiteral("EMF"), fileName);
}

void TPedigreeGraphForm::PNGActionExecute()
{
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Save to PNG file");
    request.folder = fileDialogFolder(settings().PNGDir());
    request.fileName = fGraph->pedigree().PedigreeNumber() + QStringLiteral(".png");
    request.defaultSuffix = QStringLiteral("png");
    request.filter = QStringLiteral("PNG files (*.png)");
    const QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return;
    // The dialog starts in the PNG folder next time.
    settings().setPNGDir(folders::withSlash(QFileInfo(chosen).absolutePath()));
    const QString fileName = withSuffix(chosen, QStringLiteral("png"));
    if (fPicture.isNull() || !fPicture.save(fileName, "PNG"))
        tellNotSaved(request.title, fileName);
}

void TPedigreeGraphForm::CopyActionExecute()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), pictureAsSvg());
    data->setImageData(fPicture);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TPedigreeGraphForm::showLines(const QString &caption, const QStringList &lines)
{
    fMemoForm->setWindowTitle(caption);
    fMemoForm->forResults = false;
    fMemoForm->hideAnnotation = true;
    fMemoForm->Lines = lines;
    fMemoForm->showModal();
}

void TPedigreeGraphForm::ViewActionExecute()
{
    showLines(QStringLiteral("DOT commands"), fGraph->graphList());
}

void TPedigreeGraphForm::DotOutputActionExecute()
{
    const std::optional<QStringList> plain = fGraph->plainList();
    if (!plain) {
        tellDotFailure(fGraph->errorString(), fGraph->errorDetails());
        return;
    }
    showLines(QStringLiteral("Output from Dot"), *plain);
}

void TPedigreeGraphForm::HelpActionExecute()
{
    showHelpTopic(kHelpTopic);
}

void TPedigreeGraphForm::ExitActionExecute()
{
    close();
}
