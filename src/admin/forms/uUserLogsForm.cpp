/*
 * Shows the log of users' sessions as a tree of sessions, their pedigrees and the actions on them,
 * and copies or prints that tree. A change of user, span or interval date leads to showSpan, which
 * reads the rows, folds them into fNodes and fills the widget from there. Copy and print work from
 * fNodes and fSpan, not from the widget. FormShow has to run before the form is shown modally,
 * since it fills the user list and makes the first read.
 */
#include "admin/forms/uUserLogsForm.h"

#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/uUserAdministration.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/forms/uPdfPrintFile.h"
#include "foundation/uClock.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "ui_uUserLogsForm.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

constexpr int kHelpContext = 270;
constexpr int kOpeningAction = 1; // uaOpenPed: the pedigree node stands for it
const QString kCrLf = QStringLiteral("\r\n");

// The formatter takes a date with a time, so midnight is added; the short date format is what gets
// printed.
QString dateText(const QDate &date)
{
    return formatDateTime(shortDateFormat(), QDateTime(date, QTime(0, 0)));
}

// Walks the tree depth first, a parent before its children, so the lines read like the expanded
// tree. With an indent of three spaces a session gets none, a pedigree three and an action six.
// When `levels` is given it receives one entry per line, at the same index.
void addLines(const std::vector<TUserLogNode> &nodes,
              int level,
              const QString &indent,
              QStringList &lines,
              std::vector<int> *levels = nullptr)
{
    for (const TUserLogNode &node : nodes) {
        lines << indent.repeated(level) + node.text;
        if (levels)
            levels->push_back(level);
        addLines(node.children, level + 1, indent, lines, levels);
    }
}

void fillTree(QTreeWidgetItem *parent, QTreeWidget *tree, const std::vector<TUserLogNode> &nodes)
{
    for (const TUserLogNode &node : nodes) {
        // A null parent marks the top level, where the tree itself owns the item; deeper items
        // belong to their parent item.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.text);
        fillTree(item, tree, node.children);
    }
}

} // namespace

// ---- The tree, its copy and its print ----

QString userLogTimeText(const QVariant &stored)
{
    // A null time gives an empty text, so a session without a log-off time ends in "-> ".
    if (!stored.isValid() || stored.isNull())
        return QString();
    // A value that cannot be read as a time is shown as stored rather than dropped.
    const QDateTime time = lockTimeFromField(stored);
    if (!time.isValid())
        return stored.toString();
    return formatDateTime(shortDateFormat() + QStringLiteral(" hh:nn:ss"), time.toLocalTime());
}

// Only neighbouring rows are grouped, so the rows must arrive ordered by session. Within one
// session, pedigrees 7, 7, 9, 7 give three nodes: 7, 9 and 7 again.
std::vector<TUserLogNode> userLogTree(const std::vector<TUserLogRow> &rows)
{
    std::vector<TUserLogNode> sessions;
    QVariant lastSession;
    std::optional<QString> lastPedigree;
    for (const TUserLogRow &row : rows) {
        if (sessions.empty() || row.sessionID != lastSession) {
            sessions.push_back({QLatin1Char('[') + row.userID + QStringLiteral("] ")
                                    + userLogTimeText(row.logon) + QStringLiteral(" -> ")
                                    + userLogTimeText(row.logoff),
                                {}});
            lastSession = row.sessionID;
            // Without the reset, a session starting with the pedigree the previous one ended on
            // would get no pedigree node, and back() below would be called on an empty vector.
            lastPedigree.reset();
        }
        // Taken after the push above, which may move the sessions in memory and leave an earlier
        // reference dangling.
        std::vector<TUserLogNode> &pedigrees = sessions.back().children;
        if (!lastPedigree || *lastPedigree != row.pedigreeNumber) {
            pedigrees.push_back(
                {row.pedigreeNumber + QStringLiteral(" (") + row.pedigreeName + QLatin1Char(')'),
                 {}});
            lastPedigree = row.pedigreeNumber;
        }
        // An opening row has already done its work by making the pedigree node; other kinds become
        // leaves under it.
        if (row.actionKind != kOpeningAction)
            pedigrees.back().children.push_back({row.action, {}});
    }
    return sessions;
}

QString userLogSpanText(const TUserLogSpan &span)
{
    switch (span.choice) {
    case lsLast24Hours:
        return dateText(span.today) + QStringLiteral(" (the previous 24 hours)");
    case lsLastWeek:
    case lsLastMonth:
    case lsLastQuarter:
        return dateText(span.firstDay()) + QStringLiteral(" to ") + dateText(span.today);
    case lsInterval:
        // The interval alone uses the two chosen dates; the spans above are worked out from
        // `today`.
        break;
    }
    return dateText(span.from) + QStringLiteral(" to ") + dateText(span.to);
}

// The heading names the span and the day of the read. An empty tree gives the heading alone, and
// the last line ends in a line break too.
QString userLogCopyText(const std::vector<TUserLogNode> &nodes, const TUserLogSpan &span)
{
    QStringList lines{QStringLiteral("User log for ") + userLogSpanText(span) + QStringLiteral(" (")
                      + dateText(span.today) + QLatin1Char(')')};
    addLines(nodes, 0, QStringLiteral("   "), lines);
    return lines.join(kCrLf) + kCrLf;
}

// Returns the number of the last headed page, or 0 when painting cannot start. The first header is
// printed even for an empty log, so 0 always means failure to the caller.
int printUserLog(QPrinter &printer,
                 const std::vector<TUserLogNode> &nodes,
                 const TUserLogSpan &span)
{
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("User log"));
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    QFont headerFont(QStringLiteral("Georgia"), 16, QFont::Bold);
    const QColor headerColour(Qt::blue);
    const QRect page = painter.viewport();
    painter.setFont(headerFont);
    // Measured with the 16-point header font, which is still set here. The max keeps the budget at
    // one line or more.
    const int linesPerPage = std::max(1, page.height() / painter.fontMetrics().height());

    int pageNumber = 0;
    int lineCount = 0;
    int y = 0;
    const auto write = [&](const QString &text) {
        const QFontMetrics metrics = painter.fontMetrics();
        // The test on y lets a line taller than the page be drawn at the top instead of breaking
        // again before it.
        if (y + metrics.height() > page.height() && y > 0) {
            // The sheet is full before the line count says so.
            printer.newPage();
            y = 0;
        }
        // drawText places the baseline, so the ascent is added to keep the top of the text at y.
        painter.drawText(0, y + metrics.ascent(), text);
        y += metrics.height();
    };
    const auto header = [&] {
        // begin() has already supplied the first sheet; a new one is needed from the second header
        // on.
        if (pageNumber > 0)
            printer.newPage();
        ++pageNumber;
        y = 0;
        // The body font and black pen are still set when a later page starts, so both are put back
        // here.
        painter.setFont(headerFont);
        painter.setPen(headerColour);
        lineCount = 1;
        for (int i = 0; i < 3; ++i) {
            write(QString());
            lineCount += 2;
        }
        write(QStringLiteral("      User log for ") + userLogSpanText(span));
        QFont small = headerFont;
        small.setPointSize(11);
        painter.setFont(small);
        write(QStringLiteral(" ").repeated(28) + QStringLiteral("Page ")
              + QString::number(pageNumber) + QStringLiteral(" ").repeated(52)
              + dateText(span.today));
        write(QString());
        // The header counts as 1 + 3 * 2 + 6 = 13 lines. With 30 lines per page, the body lines
        // written at counts 13 to 30 fit, which makes 18 before the next header.
        lineCount += 6;
        painter.setFont(QFont(QStringLiteral("Times New Roman"), 11));
        painter.setPen(Qt::black);
    };

    header();
    QStringList lines;
    addLines(nodes, 0, QStringLiteral("    "), lines);
    for (const QString &line : std::as_const(lines)) {
        if (lineCount > linesPerPage)
            header();
        write(QStringLiteral("     ") + line);
        ++lineCount;
    }
    painter.end();
    return pageNumber;
}

// ---- The form ----

TUserLogsForm::TUserLogsForm(QWidget *parent)
    : TUserLogsForm(parent, libraryDBSource())
{}

TUserLogsForm::TUserLogsForm(QWidget *parent, TPedigreeDBSource *source)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TUserLogsForm>())
    , fSource(source)
{
    fUi->setupUi(this);
    fUsers = fUi->UsersCB;
    fFrom = fUi->FromDTP;
    fTo = fUi->ToDTP;
    fFrom->setDisplayFormat(shownDatePattern());
    fTo->setDisplayFormat(shownDatePattern());
    showDateOrderBeside(fFrom);
    showDateOrderBeside(fTo);
    fTree = fUi->UserTV;
    fCopy = fUi->CopyBtn;
    fPrint = fUi->PrintBtn;
    fSpans = new QButtonGroup(this);
    // The buttons' ids are the span choices, in their order.
    int choice = lsLast24Hours;
    for (QRadioButton *radio :
         {fUi->Last24HrsRB, fUi->LastWeekRB, fUi->LastMonthRB, fUi->LastQuarterRB, fUi->IntervalRB})
        fSpans->addButton(radio, choice++);

    connect(fUi->ExitBtn, &QPushButton::clicked, this, [this] { done(mrClose); });
    connect(fCopy, &QPushButton::clicked, this, &TUserLogsForm::CopyBtnClick);
    connect(fPrint, &QPushButton::clicked, this, &TUserLogsForm::PrintBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    // idClicked comes from the user's click and not from setChecked, so code that checks a button
    // itself must also call showSpan.
    connect(fSpans, &QButtonGroup::idClicked, this, &TUserLogsForm::spanChecked);
    // Choosing another user moves the span to the last week and reads at once.
    connect(fUsers, &QComboBox::currentIndexChanged, this, [this] {
        fSpans->button(lsLastWeek)->setChecked(true);
        showSpan(lsLastWeek);
    });
    const auto dateChanged = [this] {
        // The dates count for the interval alone; under another span a changed date starts no
        // read.
        if (fSpans->checkedId() == lsInterval)
            showSpan(lsInterval);
    };
    connect(fFrom, &QDateEdit::dateChanged, this, dateChanged);
    connect(fTo, &QDateEdit::dateChanged, this, dateChanged);
    // No nodes have been read yet, so copy and print start disabled.
    updateActions();
}

TUserLogsForm::~TUserLogsForm() = default;

void TUserLogsForm::FormShow()
{
    {
        // Filling the list and setting the dates would otherwise fire the handlers above and read
        // the log several times over. The blockers end with this block, before the one read below.
        const QSignalBlocker blockUsers(fUsers);
        const QSignalBlocker blockFrom(fFrom);
        const QSignalBlocker blockTo(fTo);
        fUsers->clear();
        // This entry carries no data, which showSpan takes as no particular user. Without a
        // connection it stays the only entry.
        fUsers->addItem(QStringLiteral(" All Users(-1)"));
        if (TDataConnection *connection = markersConnection(fSource)) {
            if (const auto users = readUsersByName(*connection))
                for (const TUserListEntry &user : *users)
                    fUsers->addItem(user.name + QLatin1Char('(') + user.userID + QLatin1Char(')'),
                                    user.userID);
        }
        const QDate today = clockToday();
        fFrom->setDate(today.addDays(-14));
        fTo->setDate(today);
        fUsers->setCurrentIndex(0);
    }
    fSpans->button(lsLast24Hours)->setChecked(true);
    showSpan(lsLast24Hours);
}

void TUserLogsForm::spanChecked(int choice)
{
    showSpan(eUserLogSpan(choice));
}

// Takes the span from the widgets, reads the rows and rebuilds the tree. fNodes is replaced after
// a successful read and before the widget is filled from it, and the buttons are updated last
// because they depend on it.
void TUserLogsForm::showSpan(eUserLogSpan choice)
{
    fSpan.choice = choice;
    fSpan.today = clockToday();
    fSpan.from = fFrom->date();
    fSpan.to = fTo->date();
    TDataConnection *connection = markersConnection(fSource);
    if (!connection)
        return;
    // The entry's id is its data, so a name holding "(" names its own user.
    const QVariant id = fUsers->currentData();
    // An invalid id belongs to the entry for all users and becomes nullopt, which differs from an
    // empty id.
    const std::optional<QString> userID =
        id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    const int serverVersion = fSource->dataModule() ? fSource->dataModule()->SQLVersion() : 0;
    const auto rows = readUserLogs(*connection, serverVersion, fSpan, userID);
    if (!rows)
        return; // reported; the tree keeps what it showed
    fNodes = userLogTree(*rows);
    fTree->clear();
    fillTree(nullptr, fTree, fNodes);
    updateActions();
    fTree->update();
}

void TUserLogsForm::updateActions()
{
    const bool any = !fNodes.empty();
    fCopy->setEnabled(any);
    // Without a printer queue the log prints to a PDF file.
    fPrint->setEnabled(any);
}

void TUserLogsForm::CopyBtnClick()
{
    // Opens the branches so that the window shows what is copied; the text itself is built from
    // fNodes.
    fTree->expandAll();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(userLogCopyText(fNodes, fSpan));
}

void TUserLogsForm::PrintBtnClick()
{
    fTree->expandAll();
    // A computer without a printer queue gets a PDF printer, as for a pedigree's print.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!choosePdfOutputFile(printer, QStringLiteral("User log.pdf")))
        return;
    // Kept before the print job takes over the printer's output, so that a failure message can
    // name the file the user chose.
    const QString file = printer.outputFileName();
    // A PDF file is written into a file of the job's own that takes the chosen name only when
    // whole, so a print cut short keeps the file there before.
    TPdfPrintFile pdfFile(printer);
    QString error;
    // The order matters: each step runs only if the one before succeeded, so a failed print is not
    // put in place. A print that returns 0 sets no error text, and the message then shows the file
    // name.
    if (!pdfFile.ready(error) || printUserLog(printer, fNodes, fSpan) == 0
        || !pdfFile.putInPlace(error))
        showMessageDialog(windowTitle(),
                          QStringLiteral("The log could not be printed."),
                          error.isEmpty() ? file : error,
                          cbOK,
                          0,
                          tiError,
                          this);
}

// The rights are checked before the form exists, so a refused user causes no read of the log.
// FormShow is called by hand, ahead of the modal loop.
int showUserLogs(QWidget *owner)
{
    if (!useradmin::checkRights(useradmin::eAdminOperation::aoTool))
        return mrCancel;
    TUserLogsForm form(owner);
    form.FormShow();
    return presenter().execModal(form);
}
