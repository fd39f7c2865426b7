#pragma once

#include "foundation/uBaseClasses.h"

#include <QByteArray>
#include <QString>

class QObject;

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
    explicit TAnnotation(QObject *form = nullptr);
    ~TAnnotation() override;

    /** The object rectangle moved back by the origin in force when it was last positioned. */
    TRect calculatedPosition() const override;

    /** The RTF document; empty for a new annotation. */
    QByteArray &stream() { return fStream; }
    const QByteArray &stream() const { return fStream; }
    QObject *parent() const { return fParent; }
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
    QObject *fParent = nullptr;
    int fAnchorx0 = 0;
    int fAnchory0 = 0;
    int fWinLeft = 0;
    int fWinTop = 0;
    QString fName;
};

/** The number of the annotation made last; 0 before the first of a family. */
int annotationCounter();
/** Starts the numbering again for the next family. */
void resetAnnotationCounter();
