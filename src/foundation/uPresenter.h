#pragma once

#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QObject;

// The common buttons of the message function, in their bit order.
enum TCommonButton : unsigned {
    cbOK = 1u << 0,
    cbYes = 1u << 1,
    cbNo = 1u << 2,
    cbCancel = 1u << 3,
    cbRetry = 1u << 4,
    cbClose = 1u << 5,
};
using TCommonButtons = unsigned;

// Main icon of a message; the numbers are the ones callers pass.
enum TTaskDialogIcon : int {
    tiBlank = 0,
    tiWarning = 1,
    tiQuestion = 2,
    tiError = 3,
    tiInformation = 4,
    tiShield = 6,
};

enum TTaskDialogFooterIcon : int {
    tfiBlank = 0,
    tfiWarning = 1,
    tfiQuestion = 2,
    tfiError = 3,
    tfiInformation = 4,
    tfiShield = 5,
};

// Options of the task dialog, passed through as given.
enum TTaskDialogOption : unsigned {
    doHyperlinks = 1u << 0,
    doCommandLinks = 1u << 1,
    doCommandLinksNoIcon = 1u << 2,
    doExpandedDefault = 1u << 3,
    doExpandedFooter = 1u << 4,
    doAllowMinimize = 1u << 5,
    doVerifyChecked = 1u << 6,
    doProgressBar = 1u << 7,
    doProgressBarMarquee = 1u << 8,
    doTimer = 1u << 9,
    doNoDefaultRadioButton = 1u << 10,
    doAllowDialogCancellation = 1u << 11,
};
using TTaskDialogOptions = unsigned;

// Modal results: the platform's codes for the common buttons; custom buttons
// answer 100, 101, ... in list order.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrCustomFirst = 100,
};

/** Everything a message dialog shows, after the message function has split its lists. */
struct TMessageRequest
{
    QString title;
    QString instruction;
    QString content;
    TCommonButtons commonButtons = 0;
    int defaultButton = 0;
    int icon = tiBlank;
    QObject *owner = nullptr;
    QStringList customButtons;
    QStringList radioButtons;
    QString verificationText;
    TTaskDialogOptions options = 0;
    QString footer;
    int footerIcon = tfiBlank;
};

/** A one-line question: a text, or a date typed in the short date format. */
struct TInputRequest
{
    enum Kind { Text, Date };
    QString title;
    QString instruction;
    /** A line under the instruction; empty for none. */
    QString content;
    QString initialText;
    QString footer;
    /** The most characters the box takes; 0 for no limit. */
    int maxLength = 0;
    /**
     * A date is picked in a date box showing `dateFormat`; its answer is the text as the box
     * shows it, as a typed text would be.
     */
    Kind kind = Text;
    /** The date box's format, in the program's pattern letters ("DD/MM/YYYY"). */
    QString dateFormat;
};

/** A file or folder chooser. */
struct TFileRequest
{
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

/** A read-only text shown to the user (logs, plain results). */
struct TTextRequest
{
    QString title;
    QString text;
    /** The window's width in pixels; 0 leaves it to the window. */
    int width = 0;
};

/**
 * The one way the program puts a question or a notice in front of the user.
 * The application installs a presenter that shows real dialogs; the tests
 * install one that answers from a script, so no test ever waits on a window.
 */
class TPresenter
{
public:
    virtual ~TPresenter();

    /** Returns the pressed button's code (mrOk ... mrClose, or 100 + n). */
    virtual int showMessage(const TMessageRequest &request) = 0;
    /** Returns the edited text, or nothing when the user cancelled. */
    virtual std::optional<QString> input(const TInputRequest &request) = 0;
    /** Returns the chosen path, or an empty text when the user cancelled. */
    virtual QString chooseFile(const TFileRequest &request) = 0;
    /**
     * An open dialog that takes several files: the chosen paths in the order given, none when
     * the user cancelled. This default asks chooseFile for one.
     */
    virtual QStringList chooseFiles(const TFileRequest &request);
    /** Shows a read-only text until the user closes it. */
    virtual void showText(const TTextRequest &request) = 0;
    /** Shows a form modally and returns its modal result. */
    virtual int execModal(QDialog &dialog) = 0;
};

/**
 * The process-wide presenter: the installed one (`TScopedInstance<TPresenter>`, the
 * application's or a test's), else a silent stand-in that answers Cancel to everything.
 */
TPresenter &presenter();
/** Whether the application or a test has installed a presenter. */
bool hasPresenter();
