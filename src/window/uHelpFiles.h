#pragma once

#include <QString>

#include <functional>
#include <vector>

class QUrl;

// The manuals (PDF files) and the demonstration films lie in the common data folder, the
// manuals the build writes also beside the library; the desktop's program for their type opens
// them.

/** A manual, opened by the action of that name through its tag. */
struct TManual
{
    int tag;
    const char *actionName;
    const char *fileName;
    const char *menuCaption; // the "PDF files..." entry's caption; null: the action's
};

/** The manuals by tag, 1 to 4. */
const std::vector<TManual> &manuals();
/** The tags in the order the "PDF files..." menu shows them. */
const std::vector<int> &manualMenuOrder();
/**
 * The full path of the manual of that tag: in the common data folder, or beside the library
 * when only there; empty for another tag.
 */
QString manualPath(int tag);

/**
 * What opening a document answered, in the numbers the help functions tell apart: above 32
 * it was opened; kFileMissing, kNoAssociation and anything else up to 32 are failures.
 */
enum TDocumentOpenResult : int {
    kFileMissing = 2,
    kFileUnreadable = 5,
    kNoAssociation = 31,
    kDocumentOpened = 42,
};

/**
 * Hands the file to the desktop's program for its type by its absolute path: kFileMissing
 * when there is no such file, kFileUnreadable when it is a folder or cannot be read,
 * kNoAssociation when the desktop takes none, else kDocumentOpened.
 */
int openDocumentFile(const QString &path);

/**
 * Opens the manual of that tag (1 to 4; another tag does nothing and answers 0). A failure is
 * told ("Help functions"); a missing manual's message names the folder it was looked for in.
 * Answers openDocumentFile's result.
 */
int openManual(int tag);

/** What opens a document's address; none installed or a null one: QDesktopServices::openUrl. */
struct TDocumentOpenerGiven
{
    std::function<bool(const QUrl &)> opener;
};

/** A film of the demonstrations menu: its caption and its file. */
struct TDemonstrationFilm
{
    QString caption;
    QString fileName;
};

/**
 * The films of a folder: every file (not a folder, not a hidden file) whose name ends in
 * ".swf", in any case, sorted by name; each captioned with its name up to its first ".".
 */
std::vector<TDemonstrationFilm> demonstrationFilms(const QString &folder);
