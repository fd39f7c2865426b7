#pragma once

#include "foundation/uBaseClasses.h"

#include <QByteArray>
#include <QString>

#include <memory>

/**
 * The annotation editor as the annotations see it: one editor for the life of
 * the library, working on a copy of the document. The editor form implements
 * it; tests answer with a fake.
 */
class IAnnotationEditor
{
public:
    virtual ~IAnnotationEditor();
    /** The editor's copy of the document (RTF bytes; a terminating zero may follow). */
    virtual QByteArray &annotationStream() = 0;
    virtual void setAnnotationName(const QString &name) = 0;
    /**
     * Shows the editor modally on its stream and returns the modal result:
     * 1 save the stream, 3 delete the text, anything else leaves it. With
     * readOnly the document is shown for reading only.
     */
    virtual int showEditor(bool readOnly) = 0;
};

/**
 * The library's annotation editor (`TScopedInstance<IAnnotationEditor>`), which annotations
 * read from a store open as those made on the drawing do; null while no library is open.
 */
IAnnotationEditor *installedAnnotationEditor();

/**
 * A block of formatted (RTF) text placed on the drawing, free or anchored to an
 * individual. The pedigree owns its annotations. The object rectangle and
 * position of the base hold the box in unscaled drawing units.
 *
 * Each new annotation is named from a counter that the pedigree sets back to 0
 * when it empties itself for the next family, so the first annotation of a
 * family is always "Annotation 1" (with the double quotes in the name).
 */
class TAnnotation : public TScreenObject
{
public:
    /** `form` is the editor the annotation opens (not owned; may be null). */
    explicit TAnnotation(IAnnotationEditor *form = nullptr);
    ~TAnnotation() override;

    /**
     * Lays the document out at the drawing scale in the narrowest box that keeps its line
     * breaks (about 100 twips to spare), fills the box with the background (white on paper,
     * in pictures and copies; the settings' background elsewhere) and draws the text over it,
     * at the anchor individual or at its own position. On screen it records the drawn box as
     * the object rectangle. A document of one empty line draws nothing, not even a selection
     * outline. The parsed document and its box are kept until the stream, scale, resolution
     * or area change. The area is the canvas's on screen; a picture or a later measure lays the
     * text out in the area the window showed it in (else the one its first measure had), so a
     * picture holds what was measured for it.
     */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    void endMove(TCanvas &canvas, const TPoint &delta) override;
    /** The object rectangle at the drawing scale, grown by 5 pixels, outlined in red. */
    void drawSelectionRectangle(TCanvas &canvas,
                                eOutput outputType,
                                eSelectionStates selectionState) override;
    /**
     * Opens the editor on a copy of the document. Result 1 takes the editor's document,
     * 3 empties this one; both answer True. Anything else, and every result of an editor
     * opened read only, leaves the document and answers False.
     */
    bool performDblClick(bool readOnly) override;
    /**
     * Where the screen drew the box last, in the drawing without its origin: the object
     * rectangle at the drawing scale, moved by the origin in force then. Empty when never drawn.
     */
    TRect calculatedPosition() const override;

    /** The RTF document followed by a terminating zero; empty for a new annotation. */
    QByteArray &stream() { return fStream; }
    const QByteArray &stream() const { return fStream; }
    IAnnotationEditor *parent() const { return fParent; }
    QString name() const { return fName; }
    void setName(const QString &value) { fName = value; }
    int Anchorx0() const { return fAnchorx0; }
    void setAnchorx0(int value) { fAnchorx0 = value; }
    int Anchory0() const { return fAnchory0; }
    void setAnchory0(int value) { fAnchory0 = value; }
    int winLeft() const { return fWinLeft; }
    void setWinLeft(int value) { fWinLeft = value; }
    int winTop() const { return fWinTop; }
    void setWinTop(int value) { fWinTop = value; }

    /** True when made: screen drawing records the drawn box as the object rectangle. */
    bool forPositioning = true;

private:
    QByteArray fStream;
    IAnnotationEditor *fParent = nullptr;
    int fAnchorx0 = 0;
    int fAnchory0 = 0;
    int fWinLeft = 0;
    int fWinTop = 0;
    QString fName;

    // The parsed document and its fitted box, kept between drawings.
    struct TLayout;
    struct TLayoutDeleter
    {
        void operator()(TLayout *layout) const;
    };
    std::unique_ptr<TLayout, TLayoutDeleter> fLayout;
};

/** The number of the annotation made last; 0 before the first of a family. */
int annotationCounter();
/** Starts the numbering again for the next family. */
void resetAnnotationCounter();
