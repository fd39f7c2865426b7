#pragma once

#include "foundation/uEnumerations.h"

#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QPicture;
class TCanvas;
class TPedigree;
class TPedigreeObject;
class TSaveOptions;

// The drawing turned into files and the clipboard. SVG files are written straight from the
// family; the other drawings are recorded into the window's shared picture first, which becomes
// a JPEG or bitmap image or the clipboard's content. PNG files are written band by band straight
// from the family, so a wide family never needs its whole bitmap at once.
//
// A sender that is the save-on-close options names the file from them without a dialog (nothing
// is written when they give no name); a null sender asks with a save dialog. Each write that
// succeeds is logged; a failure is told under the format's title and nothing is logged.

/**
 * Makes the drawing and sends it on by kind: `sendToFile` an SVG file and `sendToSnapshotFile`
 * the per-user snapshot file, each written straight from the family (`metafile` is left empty);
 * `sendToClipboard` the clipboard (the copy area when one is marked), recorded into `metafile`
 * first; the other kinds only record the picture. The drawing origin is the same afterwards as
 * before, also after an error. True when the drawing was made and sent on; false when the user
 * cancelled, no name was given or the write failed (told).
 */
bool makePedigreeMetafile(eMetafileTypes kind,
                          TPedigreeObject &pedigree,
                          TCanvas &canvas,
                          bool useSaveOptions,
                          QPicture &metafile);

/** The four formats' exports; true when the file was written (and logged). */
bool savePedigreeAsMetafileFile(const TSaveOptions *options,
                                TPedigreeObject &pedigree,
                                TCanvas &canvas,
                                QPicture &metafile);
bool savePedigreeAsPNG(const TSaveOptions *options,
                       TPedigreeObject &pedigree,
                       TCanvas &canvas,
                       QPicture &metafile);
bool savePedigreeAsJPEG(const TSaveOptions *options,
                        TPedigreeObject &pedigree,
                        TCanvas &canvas,
                        QPicture &metafile);
bool savePedigreeAsBitmap(const TSaveOptions *options,
                          TPedigreeObject &pedigree,
                          TCanvas &canvas,
                          QPicture &metafile);

/**
 * Writes the drawing to the file as the image exports write it (PNG, JPEG or bitmap; the picture
 * of the whole drawing, whole or not at all), without a dialog, a message or a log entry. The
 * reason when it could not be written.
 */
std::optional<QString> writeDrawingImage(eSaveOptionsFileType type,
                                         TPedigreeObject &pedigree,
                                         TCanvas &canvas,
                                         const QString &fileName,
                                         QPicture &metafile);

/**
 * Whether the save-on-close options want a drawing of the family: "always" does, "sometimes"
 * asks ("Closing drawing", OK or Cancel), "never" does not.
 */
bool closeOptionsWantDrawing(const TSaveOptions &options, QObject *owner = nullptr);

/** The export of that save-on-close file type (PNG, JPEG, metafile, bitmap). */
bool savePedigreeAs(eSaveOptionsFileType type,
                    const TSaveOptions *options,
                    TPedigreeObject &pedigree,
                    TCanvas &canvas,
                    QPicture &metafile);

/** Logs a drawing that went to a file or the clipboard; a failure was told by the database layer.
 */
void recordDrawingSaved(eUserActionKinds kind, TPedigree &family);

/** The smallest side of a copy of a marked area, in pixels. */
constexpr int kMinimumCopySide = 50;

/** The debug dump's file: "QZdebug.txt" in the per-user data folder. */
QString debugDumpFileName();
/**
 * The debug dump's lines: the user settings file without its "Pass key" section, then the
 * drawing's origin and size, each individual's layout numbers, the annotations and the disease
 * key, in fixed columns of eight characters.
 */
QStringList debugDumpLines(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height);
/**
 * Writes the dump and tells the user where and what it holds; "Send Email" hands the file to
 * the mail composer, addressed to the support address of the global settings ("Support").
 * A file that cannot be written is told. The open library puts it in place as the pedigree's
 * debug dump writer (`TDebugDumpWriter`).
 */
void writeDebugDumpFile(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height);
