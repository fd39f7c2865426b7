#pragma once

#include "database/uUserTables.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QPrinter;
class QPushButton;
class QTreeWidget;
class TPedigreeDBSource;

namespace Ui {
class TUserLogsForm;
}

/** One line of the user logs' tree: a session, a pedigree of it, or an action on that pedigree. */
struct TUserLogNode
{
    QString text;
    std::vector<TUserLogNode> children;
};

/**
 * The tree of the user logs' rows, in their order: a session node "[id] logon -> logoff" (in
 * local time) for each new session, under it a node "number (name)" for each new pedigree, and
 * under that a node for each action of the row's pedigree except the opening (action 1), which
 * the pedigree node stands for.
 */
std::vector<TUserLogNode> userLogTree(const std::vector<TUserLogRow> &rows);
/** A stored session time in local time (short date and the time); empty for none. */
QString userLogTimeText(const QVariant &stored);
/** The span as the copied and printed logs name it, dates in the short date format. */
QString userLogSpanText(const TUserLogSpan &span);
/**
 * The copied logs: "User log for <span> (<today>)", then a line per node in tree order, three
 * blanks per level below the top; every line ends with CR LF.
 */
QString userLogCopyText(const std::vector<TUserLogNode> &nodes, const TUserLogSpan &span);
/**
 * Prints the tree in portrait on the printer: a header (title, page number and today's date) on
 * each page, then a line per node, four blanks per level. Answers the number of pages printed.
 */
int printUserLog(QPrinter &printer,
                 const std::vector<TUserLogNode> &nodes,
                 const TUserLogSpan &span);

/**
 * Who was logged on when and what they did to which pedigree: for one user or all users and a
 * chosen time span, as a tree of sessions, pedigrees and actions, copied or printed.
 */
class TUserLogsForm : public QDialog
{
    Q_OBJECT
public:
    /** On the open library's pedigree database source (libraryDBSource()). */
    explicit TUserLogsForm(QWidget *parent = nullptr);
    TUserLogsForm(QWidget *parent, TPedigreeDBSource *source);
    ~TUserLogsForm() override;

    /** The users fill the list; the span is the last 24 hours of all users. */
    void FormShow();
    /** The span chosen is read again for the user chosen. */
    void showSpan(eUserLogSpan choice);
    /** The tree, fully expanded, to the clipboard as text. */
    void CopyBtnClick();
    /**
     * The tree, fully expanded, on a printer made for this job: the default printer, or without
     * a printer queue a PDF file the user names (Cancel prints nothing).
     */
    void PrintBtnClick();

    const std::vector<TUserLogNode> &nodes() const { return fNodes; }
    const TUserLogSpan &span() const { return fSpan; }

private:
    void spanChecked(int choice);
    void updateActions();

    std::unique_ptr<Ui::TUserLogsForm> fUi;
    TPedigreeDBSource *fSource;
    TUserLogSpan fSpan;
    std::vector<TUserLogNode> fNodes;
    QComboBox *fUsers = nullptr;
    QButtonGroup *fSpans = nullptr;
    QDateEdit *fFrom = nullptr;
    QDateEdit *fTo = nullptr;
    QTreeWidget *fTree = nullptr;
    QPushButton *fCopy = nullptr;
    QPushButton *fPrint = nullptr;
};

/** Shows the user logs modally over the owner, for an administrator only. */
int showUserLogs(QWidget *owner);
