#pragma once

#include <QString>

#include <functional>

/**
 * The earlier pedigree program run beside this one: found by its window title, started from the
 * program file of the user settings ([Orvane] "Directory"), and driven by typing into its
 * window. Its family files reach us as the GEDCOM it exports; nothing else is exchanged.
 *
 * Keys are typed only into the program's own window once it was found and brought to the
 * front: without it nothing is typed (keys sent blind would land in whatever window is active).
 */
namespace orvane {

/** The title of the program's top-level window. */
inline const QString kWindowTitle = QStringLiteral("Orvane");
/** The title of the messages of the program's family files. */
inline const QString kLoadingTitle = QStringLiteral("Loading pedigree from a Orvane fam file");
/** The file the program exports a family file to, in the per-user data folder. */
inline const QString kExportFileName = QStringLiteral("svtemp.ged");

/** A failure of one family: in a batch a "Failed - " line of the batch log, else a message. */
void tellFailure(const QString &reason, bool batch);

/**
 * What is started for the program file named in the settings. The Windows name maps through the
 * table of platform names ("Orvane.exe" is "orvane" here): that program beside it, else the
 * script of that name + ".sh" (one that starts the Windows program under Wine, say). A file that
 * is neither is started as it is, unless it is a Windows program. Empty when there is nothing
 * to start.
 */
QString programToStart(const QString &programFile);

/** Whether the text file's last line that is not blank is "0 TRLR". */
bool endsWithTrailer(const QString &fileName);

/**
 * How the wait sees the export file from one tick to the next. The program writes the file
 * while we look: it is complete when it ends with the trailer, or when its size held over two
 * ticks (a program that ends its file otherwise); a file that never came is given up after the
 * ticks.
 */
class TExportWait
{
public:
    TExportWait(QString file, int ticks);
    /** One tick: true when the wait is over. */
    bool tick();

private:
    QString fFile;
    int fTicksLeft;
    qint64 fLastSize = -1;
    int fSteadyTicks = 0;
};

/**
 * The modal "Waiting for Orvane to write GEDCOM file" with its Cancel button: `tick` runs every
 * `intervalMs` while it is shown, and the dialog closes when a tick answers true. Answers false
 * when the user cancelled.
 */
using TWaitDialog = std::function<bool(int intervalMs, const std::function<bool()> &tick)>;

/** The wait without a dialog: the event loop runs until a tick answers true. Always true. */
bool waitWithoutDialog(int intervalMs, const std::function<bool()> &tick);

/** The wait's ticks: one second each, five before a missing file counts as never written. */
struct TWaitTiming
{
    int tickMs = 1000;
    int ticks = 5;
};

/**
 * The program as one load drives it. It keeps the program file of the settings and writes it
 * back when it is changed and when it goes.
 */
class TOrvaneProgram
{
public:
    using TTiming = TWaitTiming;

    explicit TOrvaneProgram(TWaitDialog waitDialog = {}, TTiming timing = {});
    ~TOrvaneProgram();
    TOrvaneProgram(const TOrvaneProgram &) = delete;
    TOrvaneProgram &operator=(const TOrvaneProgram &) = delete;

    QString programFile() const { return fProgramFile; }

    /**
     * Has the program export the family file as GEDCOM to `gedFile` and waits for it: true when
     * the file was written. In a batch the failures go to the batch log (and no question is
     * asked of the program's place); otherwise they are shown.
     */
    bool exportFamily(const QString &familyFile, const QString &gedFile, bool batch);

    /**
     * Hands every family file of the folder to the program for conversion into a GEDCOM file
     * beside it, then closes the program's last dialog. Nothing is waited for. False when the
     * program was not running (told).
     */
    bool convertFolder(const QString &folder);

    /**
     * Brings the program's window to the front, starting the program when there is none; the
     * program file is asked for when none is set, and a start that fails offers Retry. False
     * when cancelled, or in a batch when the start failed (logged).
     */
    bool findOrStart(bool batch);

private:
    /** Types the keys into the program's window; false, nothing typed, without it (told). */
    bool typeIntoProgram(const QString &keys, bool batch);
    /** Step of a family file: the former export removed, the keys to open and export it. */
    bool handOver(const QString &familyFile, const QString &gedFile, bool batch);
    /** Waits for the export; true when the file is there afterwards. */
    bool waitForFile(const QString &gedFile);
    void setProgramFile(const QString &file);

    TWaitDialog fWaitDialog;
    TTiming fTiming;
    QString fProgramFile;
};

} // namespace orvane
