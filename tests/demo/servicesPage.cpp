#include "servicesPage.h"

#include "foundation/forms/uEmailSettingsForm.h"
#include "foundation/forms/uProgressForm.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uKinship.h"
#include "foundation/uOutsidePrograms.h"
#include "foundation/uSendKeys.h"
#include "foundation/uVerInfo.h"
#include "foundation/uX11Windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#ifndef LINEACOR_KEYLOG_STANDIN
#error "LINEACOR_KEYLOG_STANDIN must name the key-log stand-in program"
#endif
#ifndef LINEACOR_STIRPEX_FILE
#error "LINEACOR_STIRPEX_FILE must name the built main library"
#endif

namespace {

const QString kStandInTitle = QStringLiteral("Lineacor key-log stand-in");

// A family typed in by hand for the kinship table: individuals by index,
// partnerships as (mother, father).
class TDemoFamily : public IKinshipFamily
{
public:
    struct TPerson
    {
        QString name;
        // Parents are indexes into the list of people; -1 means that the parent is not known.
        int mother = -1;
        int father = -1;
    };

    // The parent links and the partnerships are taken as given and not compared with each other,
    // so whoever writes a family must keep the two lists in step.
    TDemoFamily(std::vector<TPerson> people, std::vector<std::pair<int, int>> partnerships)
        : fPeople(std::move(people))
        , fPartnerships(std::move(partnerships))
    {
    }

    // Unlike motherOf and fatherOf, this does not check the index: it must lie in 0 to
    // individualCount() - 1.
    QString nameOf(int index) const { return fPeople[std::size_t(index)].name; }

    int individualCount() const override { return int(fPeople.size()); }
    int motherOf(int index) const override { return person(index).mother; }
    int fatherOf(int index) const override { return person(index).father; }
    int twinOf(int) const override { return -1; }
    bool isIdenticalTwin(int) const override { return false; }
    bool isDeleted(int) const override { return false; }
    bool isVisible(int) const override { return true; }
    int partnershipCount() const override { return int(fPartnerships.size()); }
    int partnershipMother(int partnership) const override
    {
        // The index is not checked here or in partnershipFather; it must be below
        // partnershipCount().
        return fPartnerships[std::size_t(partnership)].first;
    }
    int partnershipFather(int partnership) const override
    {
        return fPartnerships[std::size_t(partnership)].second;
    }
    // No partnership is marked as consanguineous, not even that of the cousins, so relatedness has
    // to be found from the parent links.
    bool partnershipConsanguineous(int) const override { return false; }

private:
    // Any index outside the list, -1 included, gives a person without parents. A walk up the
    // family can therefore ask for the mother of an unknown mother and gets -1 again instead of
    // reading outside the vector.
    const TPerson &person(int index) const
    {
        // Static because a reference to it is returned and must stay valid after the call.
        static const TPerson kNobody;
        return index >= 0 && index < individualCount() ? fPeople[std::size_t(index)] : kNobody;
    }

    std::vector<TPerson> fPeople;
    std::vector<std::pair<int, int>> fPartnerships;
};

// Grandparents, their son and daughter with partners from outside, the two
// cousins, who marry, and their child.
TDemoFamily cousinFamily()
{
    // The position in this list is the index used everywhere else, so inserting a person means
    // renumbering the parents and partnerships after it. Each person reads name, mother, father:
    // "Cousin (he)" is 6, with mother 4 and father 2, and "Cousin (she)" is 7, with mother 3 and
    // father 5. Both go back to grandparents 1 and 0, through 2 and 3. By the usual definition
    // their kinship is 1/32 for each shared grandparent, 1/16 together.
    return TDemoFamily({{QStringLiteral("Grandfather"), -1, -1},
                        {QStringLiteral("Grandmother"), -1, -1},
                        {QStringLiteral("Son"), 1, 0},
                        {QStringLiteral("Daughter"), 1, 0},
                        {QStringLiteral("Son's wife"), -1, -1},
                        {QStringLiteral("Daughter's husband"), -1, -1},
                        {QStringLiteral("Cousin (he)"), 4, 2},
                        {QStringLiteral("Cousin (she)"), 3, 5},
                        {QStringLiteral("Cousins' child"), 7, 6}},
                       {{1, 0}, {4, 2}, {3, 5}, {7, 6}});
}

// Imported data gone wrong: Ann's mother is Cath, Beth's mother is Ann and
// Cath's mother is Beth.
TDemoFamily circleFamily()
{
    // Following the mothers from Ann goes 0, 2, 1 and back to 0, so a plain walk up the tree would
    // never end. Only Ann has both parents, which is why (2, 3) is the sole partnership.
    return TDemoFamily({{QStringLiteral("Ann"), 2, 3},
                        {QStringLiteral("Beth"), 0, -1},
                        {QStringLiteral("Cath"), 1, -1},
                        {QStringLiteral("Dan"), -1, -1}},
                       {{2, 3}});
}

// Kinship coefficients are sums of powers of one half: show them as fractions.
QString fractionText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Doubling the denominator from 1 finds the smallest power of two that makes the numerator
    // whole, so the fraction comes out in lowest terms. For 0.28125 the products are 0.28125,
    // 0.5625, 1.125, 2.25, 4.5 and then 9 at 32, giving "9/32"; a value of 1 gives "1/1".
    for (qint64 denominator = 1; denominator <= (qint64(1) << 40); denominator *= 2) {
        const double numerator = value * double(denominator);
        if (std::abs(numerator - std::round(numerator)) < 1e-9)
            return QStringLiteral("%1/%2").arg(qint64(std::round(numerator))).arg(denominator);
    }
    // Reached when no denominator up to 2^40 fits; the value is then shown as a decimal with six
    // significant digits.
    return QString::number(value, 'g', 6);
}

QString analysisName(eAnalyses kind)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // newly added program; until it is named here, its cell in the table stays empty.
    switch (kind) {
    case LINKAGEPackage:
        return QStringLiteral("MLINK (linkage)");
    case BayesMendelPackage:
        return QStringLiteral("R (BayesMendel)");
    case TyrerCuzickPackage:
        return QStringLiteral("IBIS (Tyrer-Cuzick)");
    case eaDot:
        return QStringLiteral("GraphViz dot");
    case eaMerlin:
        return QStringLiteral("Merlin");
    }
    return QString();
}

// The demonstration's own folder (with "/"), where its stand-ins and logs go.
QString demoRoot()
{
    // An empty folder root falls back to a folder below the system's temporary one. The folder is
    // only named here, not created, so callers make it before they write.
    const QString root = folders::folderRoot();
    return folders::withSlash(root.isEmpty() ? QDir::tempPath() + QStringLiteral("/lineacor-demo")
                                             : root);
}

// Runs the application's events for a while, so the page stays alive while it waits.
void waitResponsively(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Each round handles waiting events for up to about 20 ms and then sleeps 10 ms, so the loop
    // does not keep a processor busy. The wait can overrun the time asked for, and clicks are
    // handled during it, so callers need their own guard against being started again.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

QLabel *selectableLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Paths and error texts shown in these labels can then be copied with the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

class TServicesPage : public QWidget
{
public:
    explicit TServicesPage(QWidget *parent)
        : QWidget(parent)
    {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget(scroll);
        auto *layout = new QVBoxLayout(inner);
        layout->addWidget(progressGroup(inner));
        layout->addWidget(keysGroup(inner));
        layout->addWidget(analysisGroup(inner));
        layout->addWidget(helpGroup(inner));
        layout->addWidget(libraryGroup(inner));
        layout->addWidget(kinshipGroup(inner));
        layout->addStretch();
        // The scroll area gets the inner widget only once its layout is in place; Qt does not show
        // a widget whose layout is added after setWidget.
        scroll->setWidget(inner);
        outer->addWidget(scroll);
    }

private:
    // ---- Progress form ----

    QGroupBox *progressGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("Progress form"), parent);
        auto *layout = new QHBoxLayout(group);
        auto *plain = new QPushButton(QStringLiteral("Count to 100"), group);
        auto *remote = new QPushButton(QStringLiteral("Count to 100, remote look"), group);
        auto *click = new QPushButton(QStringLiteral("Click me while it counts"), group);
        auto *clicks = new QLabel(QStringLiteral("0 clicks"), group);
        layout->addWidget(plain);
        layout->addWidget(remote);
        layout->addWidget(click);
        layout->addWidget(clicks);
        layout->addStretch();
        connect(plain, &QPushButton::clicked, this, [this] { countToHundred(false); });
        connect(remote, &QPushButton::clicked, this, [this] { countToHundred(true); });
        // The count goes up during a run only if events are still being handled, so it shows that
        // the page stays alive behind the progress form.
        connect(click, &QPushButton::clicked, this, [this, clicks] {
            clicks->setText(QStringLiteral("%1 clicks").arg(++fClicks));
        });
        return group;
    }

    // Shows the form and steps it from 0 to 100, which are 101 steps of at least 30 ms, so a run
    // takes three seconds or more. Both buttons stay clickable meanwhile, and the busy flag makes
    // a second click do nothing.
    void countToHundred(bool remoteLook)
    {
        if (fBusy)
            return;
        fBusy = true;
        std::unique_ptr<TprogressForm> form;
        // In a real remote session the variable is left alone, since the code below ends by
        // removing it and the process would lose its true value.
        if (remoteLook && !isRemoteSession()) {
            // The form takes the remote look in a remote session: pretend to be in one.
            qputenv("SSH_CONNECTION", "demonstration 0 remote 22");
            form = std::make_unique<TprogressForm>(window());
            // The variable is removed straight after construction, so that nothing later in the
            // process takes the session for a remote one.
            qunsetenv("SSH_CONNECTION");
        } else {
            form = std::make_unique<TprogressForm>(window());
        }
        form->show();
        for (int record = 0; record <= 100; ++record) {
            form->setLabel(QStringLiteral("Record %1 of 100").arg(record));
            // Stands for the work of loading one record; setPercent runs the events.
            QThread::msleep(30);
            form->setPercent(record);
        }
        // The form is destroyed before the flag is cleared, so two progress forms from this page
        // never exist together.
        form.reset();
        fBusy = false;
    }

    // ---- Key-log stand-in ----

    QGroupBox *keysGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("Outside program and keystrokes"), parent);
        auto *layout = new QVBoxLayout(group);
        auto *form = new QFormLayout;
        auto *program = selectableLabel(group);
        program->setText(QStringLiteral(LINEACOR_KEYLOG_STANDIN));
        auto *keys = new QLineEdit(QStringLiteral("Hello{ENTER}+(abc){TAB}^a%{F2}~"), group);
        form->addRow(QStringLiteral("Stand-in program"), program);
        form->addRow(QStringLiteral("Keys to type"), keys);
        layout->addLayout(form);
        auto *start = new QPushButton(QStringLiteral("Start the stand-in and type the keys"),
                                      group);
        auto *status = selectableLabel(group);
        auto *log = new QPlainTextEdit(group);
        log->setReadOnly(true);
        log->setPlaceholderText(QStringLiteral("The stand-in's key log appears here."));
        log->setMinimumHeight(120);
        layout->addWidget(start);
        layout->addWidget(status);
        layout->addWidget(log);
        connect(start, &QPushButton::clicked, this, [this, keys, status, log] {
            typeIntoStandIn(keys->text(), status, log);
        });
        return group;
    }

    void typeIntoStandIn(const QString &keys, QLabel *status, QPlainTextEdit *log)
    {
        if (fBusy)
            return;
        fBusy = true;
        log->clear();
        const QString logFile = demoRoot() + QStringLiteral("keylog.txt");
        QDir().mkpath(demoRoot());
        // An old log is removed first, so that what is read at the end can only come from this
        // run.
        QFile::remove(logFile);

        const int error = runAndWait(QStringLiteral(LINEACOR_KEYLOG_STANDIN),
                                     1,
                                     false,
                                     QStringList{QStringLiteral("--title"),
                                                 kStandInTitle,
                                                 QStringLiteral("--log"),
                                                 logFile,
                                                 QStringLiteral("--time-limit"),
                                                 QStringLiteral("30")});
        // Only 0 counts as started; any other answer is shown as it is.
        if (error != 0) {
            status->setText(QStringLiteral("runAndWait answered %1: the stand-in did not start.")
                                .arg(error));
            fBusy = false;
            return;
        }
        if (!hasX11Display()) {
            // sendKeys says itself that it needs a display.
            const bool typed = sendKeys(keys, true, false);
            status->setText(QStringLiteral("There is no X11 display: the stand-in cannot show "
                                           "its window, and sendKeys answered %1.")
                                .arg(typed ? QStringLiteral("True") : QStringLiteral("False")));
            fBusy = false;
            return;
        }
        if (!activateWindowByTitle(kStandInTitle)) {
            // Typing now would send the keys to whatever window has the focus.
            status->setText(QStringLiteral("The stand-in's window \"%1\" could not be activated; "
                                           "nothing was typed.")
                                .arg(kStandInTitle));
            fBusy = false;
            return;
        }
        const bool typed = sendKeys(keys, true, false);
        waitResponsively(500);
        QFile file(logFile);
        log->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                         : QStringLiteral("(no log written)"));
        const QString answer = typed ? QStringLiteral("True") : QStringLiteral("False");
        status->setText(QStringLiteral("sendKeys answered %1. The stand-in ends by itself after "
                                       "30 s. Log: %2")
                            .arg(answer, logFile));
        window()->activateWindow();
        fBusy = false;
    }

    // ---- Analysis programs ----

    QGroupBox *analysisGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("Analysis programs"), parent);
        auto *layout = new QVBoxLayout(group);
        auto *buttons = new QHBoxLayout;
        auto *make = new QPushButton(QStringLiteral("Make stand-in programs"), group);
        auto *refresh = new QPushButton(QStringLiteral("Refresh"), group);
        buttons->addWidget(make);
        buttons->addWidget(refresh);
        buttons->addStretch();
        layout->addLayout(buttons);
        fAnalysisStatus = selectableLabel(group);
        layout->addWidget(fAnalysisStatus);

        // Rows are the values of eAnalyses, converted by a cast here, in showAnalyses and in
        // makeStandInPrograms, so the enum has to run from 0 without gaps.
        fAnalysisTable = new QTableWidget(enumCount<eAnalyses>, 5, group);
        fAnalysisTable->setHorizontalHeaderLabels({QStringLiteral("Program"),
                                                   QStringLiteral("Stored folder"),
                                                   QStringLiteral("Folder in use"),
                                                   QStringLiteral("Available"),
                                                   QString()});
        fAnalysisTable->verticalHeader()->hide();
        fAnalysisTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fAnalysisTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        fAnalysisTable->setMinimumHeight(190);
        for (int row = 0; row < enumCount<eAnalyses>; ++row) {
            const auto kind = static_cast<eAnalyses>(row);
            auto *choose = new QPushButton(QStringLiteral("..."), fAnalysisTable);
            choose->setToolTip(analysisChooser(kind).title);
            // The button sits in column 4 as a cell widget. showAnalyses fills columns 0 to 3
            // only, so the buttons survive each refresh.
            fAnalysisTable->setCellWidget(row, 4, choose);
            connect(choose, &QPushButton::clicked, this, [this, kind] {
                if (chooseAnalysisFolder(settings(), kind))
                    fAnalysisStatus->setText(QStringLiteral("Chosen; kept in the settings, "
                                                            "written at exit."));
                // Refreshed after a cancelled choice too, which does no harm because the rows are
                // simply read again from the settings.
                showAnalyses();
            });
        }
        layout->addWidget(fAnalysisTable);
        connect(make, &QPushButton::clicked, this, [this] { makeStandInPrograms(); });
        connect(refresh, &QPushButton::clicked, this, [this] { showAnalyses(); });
        // Both fAnalysisTable and the settings object must exist by now, since showAnalyses uses
        // them without a check.
        showAnalyses();
        return group;
    }

    void showAnalyses()
    {
        for (int row = 0; row < enumCount<eAnalyses>; ++row) {
            const auto kind = static_cast<eAnalyses>(row);
            // Read anew on each call, so a folder just chosen or a program file just made shows up
            // at the next refresh.
            const TAnalysisData &data = settings().getAnalysis(kind);
            QStringList cells{analysisName(kind),
                              data.storedLocation(),
                              data.location(),
                              data.isAvailable() ? QStringLiteral("yes: ") + data.executablePath()
                                                 : QStringLiteral("no")};
            // setItem hands each new item to the table, which deletes the one it replaces, so
            // repeated refreshes do not pile up items.
            for (int column = 0; column < cells.size(); ++column)
                fAnalysisTable->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }

    // One folder per program holding an executable of its name, to choose with "...".
    void makeStandInPrograms()
    {
        const QString base = demoRoot() + QStringLiteral("analysis-stand-ins/");
        QStringList failed;
        for (int row = 0; row < enumCount<eAnalyses>; ++row) {
            const auto kind = static_cast<eAnalyses>(row);
            // The folder is named after the part of the file name before the first dot: a name
            // like "abc.exe" would give "abc/".
            const QString folder = base + analysisChooser(kind).fileName.section(u'.', 0, 0) + u'/';
            const QString fileName = folder + TAnalysisData::executableNames(kind).value(0);
            QFile file(fileName);
            // The checks run from left to right and stop at the first failure: the folder must
            // exist before the file can be opened, and the file must be open before it is written.
            // Truncating makes a second run replace the old script. The owner's execute right is
            // set because a newly created file normally has none. A failure is noted and the loop
            // goes on with the next program.
            if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write("#!/bin/sh\necho \"stand-in for $0\"\n") < 0
                || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                failed << fileName;
        }
        fAnalysisStatus->setText(
            failed.isEmpty()
                ? QStringLiteral("Stand-in programs are in %1, one folder each; choose them with "
                                 "\"...\".")
                      .arg(base)
                : QStringLiteral("Could not write: %1").arg(failed.join(QStringLiteral(", "))));
    }

    // ---- Help ----

    QGroupBox *helpGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("Help"), parent);
        auto *layout = new QFormLayout(group);
        auto *topic = new QSpinBox(group);
        topic->setRange(0, 99999);
        topic->setValue(1890);
        auto *open = new QPushButton(QStringLiteral("Install help and open the topic"), group);
        auto *row = new QHBoxLayout;
        row->addWidget(topic);
        row->addWidget(open);
        row->addStretch();
        auto *where = selectableLabel(group);
        auto *status = selectableLabel(group);
        layout->addRow(QStringLiteral("Topic number"), row);
        layout->addRow(QStringLiteral("Help folder"), where);
        layout->addRow(QString(), status);
        // Shared by the first display and the click handler; it looks at the disk on each call, so
        // the "not there yet" note goes away once the folder exists.
        auto showWhere = [where] {
            const QString folder = helpFolder();
            const bool there = QFileInfo::exists(folder);
            where->setText(folder + (there ? QString() : QStringLiteral(" (not there yet)")));
        };
        showWhere();
        connect(open, &QPushButton::clicked, this, [topic, status, showWhere] {
            // Installing comes first, so that the topic can be opened from files put in place by
            // the same click. A false answer does not stop the attempt; it only changes the
            // message.
            const bool installed = installHelpFile();
            try {
                showHelpTopic(topic->value());
                // The two halves are filled in separately and then joined, so a percent sign in
                // the folder's path cannot be taken for the place of the topic number.
                status->setText((installed ? QStringLiteral("Help installed from %1; ")
                                           : QStringLiteral("No help beside the library in %1; "))
                                    .arg(folders::libraryFolder())
                                + QStringLiteral("topic %1 handed to the browser.")
                                      .arg(topic->value()));
            } catch (const std::out_of_range &error) {
                // The exception is turned into text here because Qt does not support exceptions
                // that leave a handler called by a signal.
                status->setText(QString::fromUtf8(error.what()));
            }
            // Runs after success and after a caught error alike, as the installation may have
            // created the folder in both cases.
            showWhere();
        });
        return group;
    }

    // ---- E-mail settings and the library's version ----

    QGroupBox *libraryGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("E-mail settings and version"), parent);
        auto *layout = new QVBoxLayout(group);
        auto *buttons = new QHBoxLayout;
        auto *email = new QPushButton(QStringLiteral("Edit e-mail settings"), group);
        auto *version = new QPushButton(QStringLiteral("Read the library's version"), group);
        buttons->addWidget(email);
        buttons->addWidget(version);
        buttons->addStretch();
        layout->addLayout(buttons);
        auto *status = selectableLabel(group);
        auto *versionText = selectableLabel(group);
        layout->addWidget(status);
        layout->addWidget(versionText);
        connect(email, &QPushButton::clicked, this, [status] {
            // settings() is asked for at the click, not when the page is built, so the editor
            // works on the object installed at that time.
            status->setText(editEmailSettings(settings())
                                ? QStringLiteral("OK: the settings hold the new texts; they are "
                                                 "written at exit.")
                                : QStringLiteral("Cancelled: nothing changed."));
        });
        connect(version, &QPushButton::clicked, this, [status = versionText] {
            const QString file = QStringLiteral(LINEACOR_STIRPEX_FILE);
            try {
                const TVerInfoRes info(file);
                const QStringList flags = info.FileFlags();
                status->setText(
                    QStringLiteral("%1\nFileVersion %2, ProductVersion %3, %4, FileOS %5, "
                                   "flags: %6")
                        .arg(info.FileName(),
                             info.FileVersion(),
                             info.ProductVersion(),
                             info.GetPreDefKeyString(viFileDescription),
                             info.FileOS(),
                             flags.isEmpty() ? QStringLiteral("none")
                                             : flags.join(QStringLiteral(", "))));
            } catch (const EVerInfoError &error) {
                status->setText(file + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            }
        });
        return group;
    }

    // ---- Kinship ----

    QGroupBox *kinshipGroup(QWidget *parent)
    {
        auto *group = new QGroupBox(QStringLiteral("Kinship"), parent);
        auto *layout = new QVBoxLayout(group);
        auto *buttons = new QHBoxLayout;
        auto *cousins = new QPushButton(QStringLiteral("Cousin marriage"), group);
        auto *circle = new QPushButton(QStringLiteral("Family with a parent circle"), group);
        buttons->addWidget(cousins);
        buttons->addWidget(circle);
        buttons->addStretch();
        layout->addLayout(buttons);
        auto *status = selectableLabel(group);
        layout->addWidget(status);
        auto *table = new QTableWidget(group);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setMinimumHeight(300);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        layout->addWidget(table);
        // Fills the table while the page is being built, so the cousin family is there before any
        // button is pressed.
        showKinship(cousinFamily(), status, table);
        connect(cousins, &QPushButton::clicked, this, [status, table] {
            showKinship(cousinFamily(), status, table);
        });
        connect(circle, &QPushButton::clicked, this, [status, table] {
            // A new family object each time, so its circle is reported again.
            showKinship(circleFamily(), status, table);
        });
        return group;
    }

    // Calculates the full square of pairs, 81 cells for the cousin family and 16 for the circle.
    // The calculator is local and ends with this call, so callers may pass a temporary family,
    // which lives until the call returns.
    static void showKinship(const TDemoFamily &family, QLabel *status, QTableWidget *table)
    {
        TKinshipCalculator calculator(family);
        const int count = family.individualCount();
        QStringList numbers;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            numbers << QString::number(i);
            names << QStringLiteral("%1 %2").arg(i).arg(family.nameOf(i));
        }
        table->clear();
        // The new size is set before the labels and items, because the table ignores labels and
        // cells outside its current size. Going from nine people to four also drops the surplus
        // rows and columns.
        table->setRowCount(count);
        table->setColumnCount(count);
        table->setHorizontalHeaderLabels(numbers);
        table->setVerticalHeaderLabels(names);
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                const double value = calculator.kinshipCoefficient(i, j);
                auto *item = new QTableWidgetItem(
                    QStringLiteral("%1 (%2)")
                        .arg(fractionText(value))
                        .arg(calculator.relationshipDegree(i, j)));
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(i, j, item);
            }
        status->setText(QStringLiteral("Each cell: coefficient of kinship (degree of "
                                       "relationship, 40 for unrelated). Consanguinity in the "
                                       "family: %1.")
                            .arg(calculator.hasConsanguinity() ? QStringLiteral("yes")
                                                               : QStringLiteral("no")));
    }

    // The analysis label and table are members because several methods update them; the other
    // groups hand their labels to the handlers that use them.
    QLabel *fAnalysisStatus = nullptr;
    QTableWidget *fAnalysisTable = nullptr;
    int fClicks = 0;
    // True while a progress or keystroke trial runs. It is a plain bool because the repeated calls
    // it stops come through the event loop on the same thread.
    bool fBusy = false;
};

} // namespace

QWidget *createServicesPage(QWidget *parent)
{
    // The parent given here owns the page and deletes it.
    return new TServicesPage(parent);
}
