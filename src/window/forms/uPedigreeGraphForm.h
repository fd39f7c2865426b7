#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

class QPrinter;
class TMemoForm;
class TPedigree;
class TPedigreeGraph;
class TScaleDlg;

namespace Ui {
class TPedigreeGraphForm;
}

/**
 * The marriage-node graph of a family drawn by dot, in a window that opens maximised: saved as
 * JPEG, SVG or PNG, copied, scaled (also with the scale dialog), and its DOT lines and dot's plain
 * layout shown, and printed through the print preview.
 */
class TPedigreeGraphForm : public QDialog
{
    Q_OBJECT
public:
    TPedigreeGraphForm(QWidget *parent, TPedigree &pedigree);
    ~TPedigreeGraphForm() override;

    /**
     * Draws the graph the first time it is called: names on, the DOT text written, dot run for
     * the picture and the picture shown. When dot gives nothing the user is told why once,
     * saving and copying are disabled and "image.jpeg" is shown (nothing when it is missing).
     * Without dot the user is told how to set it up.
     */
    void FormShow();

    TPedigreeGraph &graph() const { return *fGraph; }
    /** The picture dot drew; null when there is none. */
    const QImage &picture() const { return fPicture; }

    // The actions, as their buttons run them.
    void SaveJPEGActionExecute();
    /** Metafiles are written as SVG. */
    void EMFActionExecute();
    void PNGActionExecute();
    /** The picture goes to the clipboard as SVG and as an image (PNG). */
    void CopyActionExecute();
    void FitActionExecute();
    void NamesActionExecute();
    void ViewActionExecute();
    void DotOutputActionExecute();
    void HelpActionExecute();
    void ExitActionExecute();
    /** The scale bar moved: the graph scale goes in steps of 0.1 from 0.1 to 2.0. */
    void ScaleBarChange(int position);
    /**
     * "Scale...": the scale dialog for the graph scale, not fitted to a page, on top and not
     * modal (the open one is brought forward); released when it closes (message 2025).
     */
    void ScaleActionExecute();
    /**
     * "Print": the print preview of the picture, from the marriage-node graph, on the printer
     * given (the form's own when none was given). Only while the picture was drawn.
     */
    void PrintActionExecute();
    /** The printer "Print" prints on; it outlives the form. */
    void setPrinter(QPrinter *printer) { fPrinter = printer; }
    /** The scale dialog while it is open; null otherwise. */
    TScaleDlg *scaleDialog() const;

    /** The picture drawn on an SVG of its size. */
    QByteArray pictureAsSvg() const;
    /** Writes the picture as SVG; false when the file could not be written. */
    bool writeSvg(const QString &fileName) const;

protected:
    void showEvent(QShowEvent *event) override;
    /** Message 2025: the scale dialog has closed and is released. */
    void customEvent(QEvent *event) override;

public Q_SLOTS:
    /** Closing the window closes an open scale dialog. */
    void done(int result) override;

private:
    /** The export actions follow the EMF action's enabled state. */
    void updateActions();
    /** The image sized to the picture times the graph scale; the scale bar follows. */
    void FormPaint();
    /** Asks where to save; the chosen folder is remembered under the key. Empty: cancelled. */
    QString askFile(const QString &key, const QString &suffix, const QString &filter) const;
    void tellNotSaved(const QString &title, const QString &fileName) const;
    /** Shows the lines in the window's text-results window: not results, no annotation. */
    void showLines(const QString &caption, const QStringList &lines);

    std::unique_ptr<Ui::TPedigreeGraphForm> fUi;
    std::unique_ptr<TPedigreeGraph> fGraph;
    QImage fPicture;
    TMemoForm *fMemoForm; // owned as a child
    bool fFormShown = false;
    QPointer<TScaleDlg> fScaleDlg;
    QPrinter *fPrinter = nullptr;          // not owned
    std::unique_ptr<QPrinter> fOwnPrinter; // when none was given
};
