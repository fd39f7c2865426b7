#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class IAnnotationEditor;
class TAnnotation;
class TPedigree;
class TViewAttributes;

/**
 * Families made in code to be drawn: every kind of symbol, line and annotation the drawing
 * knows, placed on the grid by hand (no layout runs). The renderer, the drawing tests and the
 * benchmarks build them here, and later work on the drawing adds to them here.
 *
 * Building a fixture empties the pedigree first (FreeObjects), which also empties the shared
 * disease key and restarts the annotation numbering; the key is then filled with the fixture's
 * diseases. Grid positions are in separation units: columns 12 and up, rows 4 and up, as
 * minimizePositions leaves a family. Annotations get `editor` as their editor (may be null).
 */
struct TDrawingFixture
{
    QString name;
    QString description;
    void (*build)(TPedigree &pedigree, IAnnotationEditor *editor);
};

/**
 * The fixtures by name: "showcase", "lines", "annotated", then the typed family in each way the
 * markers are drawn: "alleles", "separated", "boxed" and "bars".
 */
const std::vector<TDrawingFixture> &drawingFixtures();
/** The fixture of that name; null when there is none. */
const TDrawingFixture *findDrawingFixture(const QString &name);

/**
 * Every individual's state, sex and mark; one to seven diagnoses on circles and squares and one
 * to three on diamonds (colours, or patterns in black and white, with a pattern number below 1
 * and one above 10 among them); the count of individuals represented; adoption brackets; donor
 * letters; the no-issue bar; proband arrows; the age at the upper right; user symbols drawn as
 * a font character, as an image file and, for a missing file, as the normal shape.
 */
void buildShowcaseFamily(TPedigree &pedigree, IAnnotationEditor *editor = nullptr);
/**
 * Partnerships of every line position, each plain and consanguineous; separated, divorced,
 * without issue, informal, possible, planned adoption, with a surrogate, named and commented,
 * partners on different rows, moved descent and sibship lines; sperm, ovum and surrogate donors;
 * single parents; unknown parents; twins of each kind, triplets and adopted children; a
 * descent line hopping over a sibship line that checks for crossings.
 */
void buildLinesFamily(TPedigree &pedigree, IAnnotationEditor *editor = nullptr);
/**
 * A small family with free and anchored annotations, one for each kind of RTF document the
 * program writes or reads back (annotationDocuments()).
 */
void buildAnnotatedFamily(TPedigree &pedigree, IAnnotationEditor *editor = nullptr);

/**
 * Three generations typed for four markers of chromosome 1 (one individual lacks a marker, one
 * allele is untyped, one is a Mendelian error) with founder and parental origin codes, and a
 * haplotype bar row ("HapBar") for everyone; the markers shown are the four. Building it also
 * makes the settings in place show genetic markers in `printType`, or the bars with
 * `bars` (chromosome "0").
 */
void buildMarkersFamily(TPedigree &pedigree, eMarkerPrintTypes printType, bool bars);
/**
 * Gives every individual `count` typed markers of chromosome 1 ("G1S1", "G1S2", ...) that follow
 * the parents: founders draw two of eight alleles, children one from each parent. The markers
 * shown become those names. Alleles are marked stored (`stored`) or new.
 */
void addGeneratedMarkers(TPedigree &pedigree, int count, std::uint32_t seed, bool stored);

/**
 * A generated family (TPedigreeGenerator: several partners, twins, cousin marriages) placed
 * generation by generation on the grid, with `annotations` annotations, free and anchored in
 * turn.
 */
void buildGeneratedDrawing(TPedigree &pedigree,
                           int persons,
                           std::uint32_t seed,
                           int annotations,
                           IAnnotationEditor *editor = nullptr);

/** One annotation document: what form it has and its RTF bytes (no terminating zero). */
struct TRtfSample
{
    QString name;
    QByteArray rtf;
};
/**
 * The RTF forms annotations come in: the program's own writer (formats, alignment, bullets,
 * characters beyond ASCII), the rich-edit control's bullets, Windows-1252 "\'hh" escapes,
 * "\uN" with "\uc" fallbacks, the note converted from the earlier program's database and the
 * results annotation of the risk models.
 */
std::vector<TRtfSample> annotationDocuments();
/**
 * Hostile annotation RTF, as a damaged or crafted stored annotation may hold: a 1.8 MB font
 * table giving one font number again and again under new names, 16 MiB of one font entry given
 * again and again, 16 MiB of paragraph marks and 16 MiB of escaped line ends (the shortest
 * paragraph mark).
 */
std::vector<TRtfSample> hostileDocuments();

/** A free annotation at (x, y) in drawing pixels holding rtf (a terminating zero is added). */
TAnnotation *addFreeAnnotation(
    TPedigree &pedigree, const QByteArray &rtf, int x, int y, IAnnotationEditor *editor);
/** An annotation anchored to individual `symbol`, (dx, dy) pixels from its top-left corner. */
TAnnotation *addAnchoredAnnotation(TPedigree &pedigree,
                                   const QByteArray &rtf,
                                   int symbol,
                                   int dx,
                                   int dy,
                                   IAnnotationEditor *editor);

/**
 * The settings the fixtures are drawn with: 96 pixels per inch, scale 1, in colour, first
 * names (the fixtures use them as captions) and the age at the upper right shown, the disease
 * key shown, crossed sibship lines checked, user symbols off (the showcase's own individuals
 * choose theirs).
 */
void applyDrawingFixtureSettings(TViewAttributes &settings);

/**
 * Puts back the process-wide state the fixtures fill: the disease key and the annotation
 * counter. The user symbol types and the crossings list a caller keeps fresh for a scope
 * (TFreshInstance<TUserSymbolState>, TFreshInstance<TCrossingsList>).
 */
void resetDrawingFixtureState();
