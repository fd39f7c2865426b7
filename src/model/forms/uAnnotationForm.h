#pragma once

#include "foundation/uGraphics.h"
#include "model/uAnnotations.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>

#include <memory>

class QColorDialog;
class QComboBox;
class QLabel;
class QSpinBox;
class QStatusBar;
class QToolBar;

namespace Ui {
class TAnnotationForm;
}

/**
 * The editor's text area. Pasted and dragged text is taken as RTF through the program's own
 * reader, else as plain text: HTML, images and anything that would load a resource are refused.
 * Copied text carries RTF and plain text. Files dragged onto it are handed to the form.
 */
class TAnnotationRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TAnnotationRichEdit(QWidget *parent = nullptr);

    /** The MIME types read as RTF, in order of preference. */
    static const QStringList &rtfMimeTypes();

Q_SIGNALS:
    /** Local files were dropped on the text (the paths in drop order). */
    void filesDropped(const QStringList &paths);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

/** The local files a drag carries; empty when it carries anything else. */
QStringList droppedFilePaths(const QMimeData *source);

/**
 * The annotation editor: a small word processor over a copy of one annotation's RTF document.
 * The caller fills annotationStream() and the name, then showEditor() runs the form modally
 * through the presenter and answers 1 (the stream now holds the edited document), 3 (the user
 * deleted the text) or 2 (nothing to take). One instance lives as long as the library.
 */
class TAnnotationForm : public QDialog, public IAnnotationEditor
{
    Q_OBJECT
public:
    explicit TAnnotationForm(QWidget *parent = nullptr);
    ~TAnnotationForm() override;

    QByteArray &annotationStream() override { return fAnnotationStream; }
    void setAnnotationName(const QString &name) override { FAnnotationName = name; }
    QString annotationName() const { return FAnnotationName; }
    /**
     * Loads the stream, runs the form modally and returns its modal result. With readOnly the
     * document can be read and copied but not changed, and the result is always Cancel.
     */
    int showEditor(bool readOnly) override;

    /** The current text attributes: the selection's when text is selected, else the typing format.
     */
    QTextCharFormat CurrText() const;
    /** Merges into the selection, or into the format that typing continues with. */
    void setCurrText(const QTextCharFormat &format);

    /** Set while the form fills its own controls; formatting commands are ignored meanwhile. */
    bool FUpdating = false;

    TAnnotationRichEdit *Editor() const;
    QComboBox *FontName() const;
    QSpinBox *FontSize() const;
    QColorDialog *ColorDialog1() const { return fColorDialog; }
    QToolBar *StandardToolBar() const;
    QStatusBar *StatusBar() const;
    /** The texts of the status bar's two panels (line and column; "Modified"). */
    QString statusPanel(int index) const;

    /** Takes the first of the dropped files, as a drop on the window does. */
    void dropFiles(const QStringList &paths);

    /** "Close": closes asking to save. */
    virtual void CloseButtonClick();
    /** "Exit": closes with Cancel, keeping the stream and the settings as they were. */
    void CancelButtonClick();

protected:
    /** Fills the form from the stream before it is shown. */
    virtual void FormShow();
    /** The closing work: unless cancelled, the annotation font and the answer to asking to save. */
    virtual void FormClose();
    /** Asks whether to keep the changes: 1 saved into the stream, 3 delete, 2 nothing to take. */
    int askToSave();
    /** Replaces the document with the RTF (or plain text) in bytes, unmodified, with no undo. */
    void loadDocument(const QByteArray &bytes);
    /** The current attributes, the font boxes and the colour dialog take the font. */
    void applyFontToCurrText(const TFont &font);
    /** `font` with the current attributes, the font boxes' name and size and the colour. */
    TFont currentFont(TFont font) const;

    /** The modal result the form closes with. */
    int fModalResult = 2;
    bool fCancelled = false;
    bool fReadOnly = false;

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void closeForm();
    void warnDroppedContent();
    void updateStatus();
    void updateModified();
    void syncToolBar();
    void setMargins();
    void setBullets(bool on);
    void chooseColour();

    std::unique_ptr<Ui::TAnnotationForm> fUi;
    QColorDialog *fColorDialog = nullptr;
    QLabel *fLinePanel = nullptr;
    QLabel *fModifiedPanel = nullptr;
    QString FAnnotationName;
    QByteArray fAnnotationStream;
};
