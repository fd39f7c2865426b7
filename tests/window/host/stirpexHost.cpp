// Drives the main library as the launcher does: loads it by its absolute path, looks each export
// up by name just before calling it, opens it with a reply buffer made of this program's path
// and 508 blanks, logs on by the batch route, writes a stored family's drawing as a PNG without
// the window and closes it. Prints what the library answered.
//
// With --show it shows the demonstration family in the pedigree window instead, until the
// window is closed. With --graph <number> it shows the stored family of that number and over it
// the family's marriage-node graph window; closing the graph window closes both.
// With --disease-lists it shows the disease-list editor until it is closed.
// With --pedigree-info <number> it shows the stored family of that number and over it the
// family's pedigree information form; closing the form closes both.
// With --symbol-meanings user|default|admin it shows the symbol-meanings dialog for that usage.
// With --symbol-sets it shows the user symbol sets form until it is closed, then, when it
// closed with OK, the demonstration family drawn with the set chosen, until the window is closed.
// With --find it shows the find-pedigree dialog until it is closed, then prints its answer.
// With --append <number> it shows the stored family of that number and runs the insert menu's
// "Append from Pedigree database" over it; the window stays until it is closed.
// With --close-options it runs the administrator's "Draw on close" (the close-drawing options
// form) until the form is closed, then prints the options stored on the database.
// With --sql-copy it shows the SQL copy form until it is closed, then prints the ".sql" files of
// the temporary folder.
// With --match-ethnicity or --match-manifestation <name> [<code> <code system>] it shows that
// match form for the imported name until it is closed, then prints its answer.
// With --load <code> [<number>] it runs showFamily with that input-type code (and number) as
// the launcher would, e.g. a new family (201) or a family file (101, 161) no launcher command
// sends, until the window is closed.
// With --risk wijnen|mmr <number> [<index>] it loads the stored family of that number, runs the
// Wijnen model or the mismatch-repair predictions for the individual at the list index (without
// one, the individual the risk models choose) and prints the result lines.
// With --hold-checkpoint <number> it shows the stored family of that number, creates a
// check-point on it and turns the first individual's proband mark inside it, prints "checkpoint
// held" and holds it until a line comes on standard input; then it clears the check-point and
// the window closes. Another workstation on the same database meanwhile meets the check-point.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QMenu>
#include <QMetaType>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using TRoutine = void (*)();
using TOpenDll = bool (*)(intptr_t, char *, TRoutine *, TRoutine *);
using TCloseDll = void (*)();
using TIsUserAdministrator = bool (*)(bool *, bool *, char *);
using TShowFamily =
    void (*)(int32_t *, const char *, const char *, const char *, const char *, void *);

// The demonstration family, stored with its positions at the first run.
const char *const kDemonstrationFamily = "DEMO-1";
const QString kConnection = QStringLiteral("stirpexHost");

void helpRoutine() {}

template <typename T> T resolve(QLibrary &library, const char *name)
{
    auto *routine = reinterpret_cast<T>(library.resolve(name));
    if (!routine)
        std::fprintf(stderr, "export %s not found: %s\n", name, qPrintable(library.errorString()));
    return routine;
}

/** What the launcher reads of the reply: the letters, the flags and the entries. */
void printReply(const std::string &buffer)
{
    const std::size_t letters = buffer.find_first_of(" $");
    const std::size_t first = buffer.find('_');
    const std::size_t second = first == std::string::npos ? first : buffer.find('_', first + 1);
    std::printf("letters: %s\n", buffer.substr(0, letters).c_str());
    if (letters != std::string::npos && first != std::string::npos && buffer[letters] == '$')
        std::printf("flags: %s\n", buffer.substr(letters + 1, first - letters - 1).c_str());
    if (second != std::string::npos)
        std::printf("entries: %s\n", buffer.substr(first + 1, second - first - 1).c_str());
}

/** Where the library keeps its embedded databases, found as the library finds it. */
QString commonDataFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("LINEACOR_COMMON_DATA");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment) + QStringLiteral("/Lineacor/");
    const QFileInfo system(QStringLiteral("/var/lib/Lineacor/"));
    if (system.isDir() && system.isWritable())
        return system.absoluteFilePath() + QLatin1Char('/');
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return folder + QStringLiteral("/Lineacor/Common/Lineacor/");
}

/** The pedigree database the library made at its first start, opened beside the library. */
QSqlDatabase pedigreeDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(commonDataFolder() + QStringLiteral("PedigreeDatabase.mdb"));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        std::fprintf(
            stderr, "cannot open the pedigree database: %s\n", qPrintable(db.lastError().text()));
    return db;
}

QVariant scalar(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

bool run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    std::fprintf(stderr,
                 "cannot store the demonstration family: %s\n",
                 qPrintable(query.lastError().text()));
    return false;
}

/**
 * The demonstration family is stored once, with its positions: grandparents, their son and
 * his wife, their daughter, and the son's two children, the girl the proband.
 */
bool storeDemonstrationFamily(QSqlDatabase &db)
{
    const QString number = QLatin1String(kDemonstrationFamily);
    if (scalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='%1'").arg(number))
            .toInt()
        > 0)
        return true;
    const int pedigree =
        scalar(db, QStringLiteral("SELECT COALESCE(MAX(PedigreeID), 0) + 1 FROM Pedigrees"))
            .toInt();
    int individual =
        scalar(db,
               QStringLiteral("SELECT COALESCE(MAX(InternalIndividualID), 0) + 1 FROM Individuals"))
            .toInt();
    if (!run(db,
             QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, "
                            "NumberSystem, Author, PedigreeSize, IsInUse, LockedBy) VALUES (%1, "
                            "'%2', 'Demonstration', 0, 'GEDCOMuser', 7, 0, 'Nil')")
                 .arg(pedigree)
                 .arg(number)))
        return false;
    struct TPerson
    {
        const char *forenames;
        int sex; // 0 male, 1 female
        int dad; // index in the family, -1 none
        int mum;
        int x;
        int y;
        bool proband;
    };
    const TPerson people[] = {
        {"Thomas", 0, -1, -1, 15, 4, false},
        {"Margaret", 1, -1, -1, 21, 4, false},
        {"Helen", 1, -1, -1, 12, 16, false},
        {"John", 0, 0, 1, 18, 16, false},
        {"Anne", 1, 0, 1, 24, 16, false},
        {"Peter", 0, 3, 2, 12, 28, false},
        {"Lucy", 1, 3, 2, 18, 28, true},
    };
    int idNum = 1;
    for (const TPerson &person : people)
        if (!run(db,
                 QStringLiteral(
                     "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, "
                     "IndividualGender, IndividualState, DadID, MumID, Forenames, Surname, "
                     "NumIndividualsRepresented, Proband, ProbandPos, Visible, HideInfo, "
                     "DeletionNum, pX, pY, PregnancyNumber, TwinID, lockToSymbol) VALUES (%1, "
                     "%2, '%3', %4, 0, %5, %6, '%7', 'Carter', 1, %8, 0, -1, 0, -1, %9, %10, -1, "
                     "-1, -1)")
                     .arg(individual++)
                     .arg(pedigree)
                     .arg(idNum++)
                     .arg(person.sex)
                     .arg(person.dad)
                     .arg(person.mum)
                     .arg(QLatin1String(person.forenames))
                     .arg(person.proband ? 1 : 0)
                     .arg(person.x)
                     .arg(person.y)))
            return false;
    return true;
}

/**
 * showFamily with 6601: the stored family's drawing written as a PNG, the save logged and the
 * lock released, with no window. The number of faults found.
 */
int writeFamilyAsPNG(QLibrary &library, QSqlDatabase &db)
{
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    const QString idQuery =
        QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID='%1'")
            .arg(QLatin1String(kDemonstrationFamily));
    const int id = scalar(db, idQuery).toInt();
    const QString logged =
        QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeID=%1 AND "
                       "PedigreeAction=17")
            .arg(id);
    const int loggedBefore = scalar(db, logged).toInt();

    QTemporaryDir folder;
    const QByteArray png = QFile::encodeName(folder.filePath(QStringLiteral("family.png")));
    int32_t type = 6601;
    show(&type, kDemonstrationFamily, "", "", png.constData(), nullptr);

    int faults = 0;
    QImage written;
    if (!written.load(QFile::decodeName(png), "PNG") || written.width() < 100) {
        std::fprintf(stderr, "showFamily 6601: no drawing in %s\n", png.constData());
        ++faults;
    }
    const int loggedAfter = scalar(db, logged).toInt();
    const int inUse =
        scalar(db, QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID=%1").arg(id))
            .toInt();
    faults += loggedAfter == loggedBefore + 1 ? 0 : 1;
    faults += inUse == 0 ? 0 : 1;
    std::printf("showFamily 6601: %dx%d PNG, saves logged %d, lock %s\n",
                written.width(),
                written.height(),
                loggedAfter - loggedBefore,
                inUse == 0 ? "released" : "held");
    return faults;
}

/** showFamily with 601: the demonstration family in the pedigree window until it is closed. */
int showDemonstrationFamily(QLibrary &library)
{
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    int32_t type = 601;
    show(&type, kDemonstrationFamily, "", "", "", nullptr);
    std::printf("showFamily 601: closed\n");
    return 0;
}

/**
 * showFamily with 601 for the stored family of the number, and from inside the window's modal
 * loop `act` on the window once the family is loaded; the window then closes. Whether `act` ran.
 */
bool showFamilyAnd(QLibrary &library, const char *number, const std::function<void(QWidget &)> &act)
{
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return false;
    QObject waiting;
    bool ran = false;
    std::function<void()> ask = [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("TPedigreeForm") && window->isVisible()) {
                act(*window);
                ran = true;
                window->close();
                return;
            }
        // The window is not up yet: the family is still loading.
        QTimer::singleShot(200, &waiting, ask);
    };
    QTimer::singleShot(0, &waiting, ask);
    int32_t type = 601;
    show(&type, number, "", "", "", nullptr);
    return ran;
}

/**
 * The stored family of the number, and over it the window routine of that name (the host does
 * not link the library), which shows a modal window; the pedigree window closes with that
 * window. Whether it was asked.
 */
bool showFamilyWithRoutine(QLibrary &library, const char *number, const char *routine)
{
    bool asked = false;
    showFamilyAnd(library, number, [&](QWidget &window) {
        asked = QMetaObject::invokeMethod(&window, routine);
    });
    return asked;
}

/** The stored family of the number and over it its marriage-node graph. */
int showMarriageGraph(QLibrary &library, const char *number)
{
    const bool asked = showFamilyWithRoutine(library, number, "PedigreeGraphActionExecute");
    std::printf("showFamily 601 with the marriage node graph: %s\n",
                asked ? "closed" : "not shown");
    return asked ? 0 : 1;
}

// ---- --pedigree-info: the pedigree information form ----

/** The stored family of the number and over it its pedigree information form. */
int showPedigreeInformation(QLibrary &library, const char *number)
{
    const bool asked = showFamilyWithRoutine(library, number, "PedigreeActionExecute");
    std::printf("showFamily 601 with the pedigree information form: %s\n",
                asked ? "closed" : "not shown");
    return asked ? 0 : 1;
}

// ---- end of --pedigree-info ----

// ---- --disease-lists: the disease-list editor ----

/**
 * The library's disease-list editor, found by the type name the library registers at openDll,
 * shown until it is closed; then the lists of the common data folder with their numbers of
 * items. The administration form will give the editor its entry in the product.
 */
int editDiseaseLists()
{
    const QMetaType type = QMetaType::fromName("TDiseaseListForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    QObject *made = meta ? meta->newInstance() : nullptr;
    auto *editor = qobject_cast<QDialog *>(made);
    if (!editor) {
        std::fprintf(stderr, "the disease-list editor is not registered\n");
        delete made;
        return 1;
    }
    editor->exec();
    delete editor;
    const QDir folder(commonDataFolder());
    for (const QString &name :
         folder.entryList({QStringLiteral("*.dsl")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const bool utf16 = bytes.startsWith("\xFF\xFE");
        const QString text =
            utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                       (bytes.size() - 2) / 2)
                  : QString::fromLatin1(bytes);
        std::printf(
            "%s: %lld items%s\n",
            qPrintable(name),
            static_cast<long long>(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()),
            utf16 ? "" : " (not UTF-16)");
    }
    std::printf("disease-list editor: closed\n");
    return 0;
}

// ---- end of --disease-lists ----

// ---- --symbol-meanings user|default|admin: the symbol-meanings dialog ----

/**
 * The library's symbol-meanings dialog, found by the type name the library registers at openDll,
 * shown for the usage on the library's meanings until it is closed; then its answer and the
 * meanings it holds. The window's and the administration form's entries will open it in the
 * product.
 */
int editSymbolMeanings(const char *usageName)
{
    const char *const usages[] = {"user", "default", "admin"};
    int usage = -1;
    for (int i = 0; i < 3; ++i)
        if (usageName && std::strcmp(usageName, usages[i]) == 0)
            usage = i;
    if (usage < 0) {
        std::fprintf(stderr, "--symbol-meanings takes user, default or admin\n");
        return 1;
    }
    const QMetaType type = QMetaType::fromName("TSymbolMeaningsForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    QObject *made = meta ? meta->newInstance() : nullptr;
    auto *form = qobject_cast<QDialog *>(made);
    int result = -1;
    QStringList meanings;
    if (!form
        || !QMetaObject::invokeMethod(
            form, "editProgramMeanings", Q_RETURN_ARG(int, result), Q_ARG(int, usage))
        || !QMetaObject::invokeMethod(form, "meaningTexts", Q_RETURN_ARG(QStringList, meanings))) {
        std::fprintf(stderr, "the symbol-meanings dialog is not registered\n");
        delete made;
        return 1;
    }
    delete form;
    std::printf(
        "symbol meanings (%s): %s\n", usageName, result == QDialog::Accepted ? "OK" : "cancelled");
    for (qsizetype i = 0; i < meanings.size(); ++i)
        std::printf("  %lld: %s\n", static_cast<long long>(i), qPrintable(meanings[i]));
    return 0;
}

// ---- end of --symbol-meanings ----
// ---- --symbol-sets: the user symbol sets ----

/**
 * The library's symbol sets form, found by the type name the library registers at openDll,
 * shown until it is closed; then its modal result and the stored sets. The options dialog will
 * give the form its entry in the product.
 */
int showSymbolSets(QLibrary &library, QSqlDatabase &db)
{
    const QMetaType type = QMetaType::fromName("TSymbolsListForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    QObject *made = meta ? meta->newInstance() : nullptr;
    auto *form = qobject_cast<QDialog *>(made);
    if (!form) {
        std::fprintf(stderr, "the symbol sets form is not registered\n");
        delete made;
        return 1;
    }
    const int result = form->exec();
    delete form;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT ID, symbolType, Description FROM Symbols ORDER BY ID")))
        return 1;
    while (query.next())
        std::printf("symbol set %d: kind %d, %s\n",
                    query.value(0).toInt(),
                    query.value(1).toInt(),
                    qPrintable(query.value(2).toString()));
    std::printf("symbol sets: closed with %d\n", result);
    return result == QDialog::Accepted ? showDemonstrationFamily(library) : 0;
}

// ---- end of --symbol-sets ----
// ---- --find: the find-pedigree dialog ----

/**
 * Makes the form the library registered under the type name and runs the routine that shows it,
 * answering its int result. Nothing, with a line on stderr naming `what`, when the type is not
 * registered or the routine cannot run.
 */
std::unique_ptr<QDialog>
showRegisteredForm(const char *typeName, const char *routine, const char *what, int &result)
{
    const QMetaType type = QMetaType::fromName(typeName);
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    std::unique_ptr<QObject> made(meta ? meta->newInstance() : nullptr);
    auto *form = qobject_cast<QDialog *>(made.get());
    if (!form || !QMetaObject::invokeMethod(form, routine, Q_RETURN_ARG(int, result))) {
        std::fprintf(stderr, "the %s is not registered\n", what);
        return nullptr;
    }
    made.release();
    return std::unique_ptr<QDialog>(form);
}

/**
 * The library's find-pedigree dialog, found by the type name the library registers at openDll,
 * shown over the library's pedigree database until it is closed; then the family chosen, whether
 * it opens read only and the individual chosen. "Load from Pedigree database" opens it in the
 * product.
 */
int findPedigree()
{
    int result = 0;
    const std::unique_ptr<QDialog> form =
        showRegisteredForm("TFindPedigreeForm*", "showFind", "find-pedigree dialog", result);
    if (!form)
        return 1;
    if (result == 1)
        std::printf("find: pedigree %s (%s), read only %d, individual %d\n",
                    qPrintable(form->property("pedigreeNumber").toString()),
                    qPrintable(form->property("pedigreeName").toString()),
                    int(form->property("readonly").toBool()),
                    form->property("selectedInd").toInt());
    else
        std::printf("find: cancelled\n");
    return 0;
}

// ---- end of --find ----
// ---- --append <number>: "Append from Pedigree database" ----

/**
 * The stored family of the number in the pedigree window, and from inside the window's modal
 * loop the insert menu's entry "Append from Pedigree database": the find dialog chooses the
 * family to append. The window stays until it is closed; then the family's individuals before
 * and after are printed. The window's ribbon will give the menu its place in the product.
 */
int appendFromDatabase(QLibrary &library, QSqlDatabase &db, const char *number)
{
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    const auto individuals = [&] {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                                     "i.PedigreeID = p.PedigreeID WHERE p.UserPedigreeID = ?"));
        query.addBindValue(QString::fromLocal8Bit(number));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    };
    const int before = individuals();
    QObject waiting;
    bool found = false;
    std::function<void()> append = [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("TPedigreeForm") && window->isVisible()) {
                auto *menu = window->findChild<QMenu *>(QStringLiteral("InsertMenu"));
                for (QAction *action : menu ? menu->actions() : QList<QAction *>())
                    if (action->text() == QLatin1String("Append from Pedigree database")) {
                        found = true;
                        action->trigger();
                    }
                if (!found)
                    window->close();
                return;
            }
        // The window is not up yet: the family is still loading.
        QTimer::singleShot(200, &waiting, append);
    };
    QTimer::singleShot(0, &waiting, append);
    int32_t type = 601;
    show(&type, number, "", "", "", nullptr);
    std::printf("showFamily 601 with \"Append from Pedigree database\": %s, individuals %d before, "
                "%d after\n",
                found ? "closed" : "no such entry",
                before,
                individuals());
    return found ? 0 : 1;
}

// ---- end of --append ----
// ---- --close-options: the close-drawing options ----

/**
 * "Draw on close" through the form the library registers at openDll, shown until it is closed;
 * then the options row of the pedigree database. The administration form will give it its
 * entry in the product.
 */
int editCloseOptions(QSqlDatabase &db)
{
    const QMetaType type = QMetaType::fromName("TSetCloseDrawingOptionsForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    QObject *made = meta ? meta->newInstance() : nullptr;
    auto *form = qobject_cast<QDialog *>(made);
    bool stored = false;
    if (!form
        || !QMetaObject::invokeMethod(form, "editProgramOptions", Q_RETURN_ARG(bool, stored))) {
        std::fprintf(stderr, "the close-drawing options form is not registered\n");
        delete made;
        return 1;
    }
    delete form;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT OnClosePedNumOrName, OnCloseSpacer, OnCloseDateFormat, "
                                   "OnCloseFileType, OnCloseLocation, OnCloseOption FROM "
                                   "DatabaseInformation"))
        || !query.next())
        return 1;
    std::printf(
        "close options: stored %d; title %d, spacer %s, date %s, type %d, location %s, option %d\n",
        int(stored),
        query.value(0).toInt(),
        qPrintable(query.value(1).toString()),
        qPrintable(query.value(2).toString()),
        query.value(3).toInt(),
        qPrintable(query.value(4).toString()),
        query.value(5).toInt());
    return 0;
}

// ---- end of --close-options ----
// ---- --sql-copy: the SQL copy form ----

/**
 * "Copy to SQL" through the form the library registers at openDll, shown until it is closed;
 * then the files it wrote into the temporary folder. The administration form keeps its entry
 * disabled.
 */
int copyToSQL()
{
    int result = 0;
    const std::unique_ptr<QDialog> form =
        showRegisteredForm("TSQLCopyForm*", "execute", "SQL copy form", result);
    if (!form)
        return 1;
    std::printf("sql copy: closed with %d\n", result);
    const QDir folder(QDir::tempPath());
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files))
        std::printf("sql copy: %s\n", qPrintable(folder.filePath(name)));
    return 0;
}

// ---- end of --sql-copy ----
// ---- --match-ethnicity, --match-manifestation: the import's match forms ----

/**
 * --match-ethnicity|--match-manifestation <name> [<code> <code system>]: the match form the
 * library registers at openDll for an imported name, shown until it is closed; then its answer
 * (the ethnicity's id, or the result and the diagnosis's name) and the database error that
 * closed it, if any. The family-history import will give the forms their place.
 * -1 when the arguments do not ask for it.
 */
int matchImportedName(int argc, char **argv)
{
    if (argc < 4)
        return -1;
    const bool ethnicity = std::strcmp(argv[2], "--match-ethnicity") == 0;
    if (!ethnicity && std::strcmp(argv[2], "--match-manifestation") != 0)
        return -1;
    const QMetaType type =
        QMetaType::fromName(ethnicity ? "TMatchEthnicityForm*" : "TMatchManifestationForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    std::unique_ptr<QObject> form(meta ? meta->newInstance() : nullptr);
    if (!form) {
        std::fprintf(stderr, "the match form is not registered\n");
        return 1;
    }
    form->setProperty("displayName", QString::fromLocal8Bit(argv[3]));
    if (argc > 5) {
        form->setProperty("code", QString::fromLocal8Bit(argv[4]));
        form->setProperty("codeSystemName", QString::fromLocal8Bit(argv[5]));
    }
    int result = 0;
    if (!QMetaObject::invokeMethod(form.get(), "execute", Q_RETURN_ARG(int, result)))
        return 1;
    std::printf("match %s: closed with %d, output \"%s\"\n",
                ethnicity ? "ethnicity" : "manifestation",
                result,
                qPrintable(form->property("outputValue").toString()));
    const QString error = form->property("errorString").toString();
    if (!error.isEmpty())
        std::printf("match: database error: %s\n", qPrintable(error));
    return error.isEmpty() ? 0 : 1;
}

// ---- end of --match-ethnicity, --match-manifestation ----

// ---- --load <code> [<number>]: showFamily with any input-type code ----

/**
 * showFamily with the code and number given; the window (when the source read a family) stays
 * until it is closed. The failures of the command, or -1 when the arguments do not ask for it.
 */
int loadCommand(QLibrary &library, int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[2], "--load") != 0)
        return -1;
    bool number = false;
    const int code = argc > 3 ? QByteArray(argv[3]).toInt(&number) : 0;
    if (!number) {
        std::fprintf(stderr, "--load takes an input-type code, then a family's number if wanted\n");
        return 1;
    }
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    int32_t type = code;
    show(&type, argc > 4 ? argv[4] : "", "", "", "", nullptr);
    std::printf("showFamily %d: closed\n", code);
    return 0;
}

// ---- end of --load ----

// ---- --risk wijnen|mmr <number> [<index>] ----

/**
 * The stored family of the number in the pedigree window, and from inside the window's modal
 * loop the lines of the model for the individual, printed; the window then closes. No menu
 * offers these models until the MMRpro results come. The failures of the command (no lines
 * count as one), or -1 when the arguments do not ask for it.
 */
int riskCommand(QLibrary &library, int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[2], "--risk") != 0)
        return -1;
    const bool known =
        argc > 4 && (std::strcmp(argv[3], "wijnen") == 0 || std::strcmp(argv[3], "mmr") == 0);
    bool numbered = true;
    const int index = argc > 5 ? QByteArray(argv[5]).toInt(&numbered) : -1;
    if (!known || !numbered || index < -1) {
        std::fprintf(stderr,
                     "--risk takes wijnen or mmr, then the family's number, then the index of "
                     "the individual when wanted\n");
        return 1;
    }
    const QString model = QString::fromLatin1(argv[3]);
    bool asked = false;
    QStringList lines;
    showFamilyAnd(library, argv[4], [&](QWidget &window) {
        asked = QMetaObject::invokeMethod(&window,
                                          "riskModelLines",
                                          Q_RETURN_ARG(QStringList, lines),
                                          Q_ARG(QString, model),
                                          Q_ARG(int, index));
    });
    for (const QString &line : lines)
        std::printf("%s\n", qPrintable(line));
    std::printf("risk %s: %s\n",
                argv[3],
                !asked            ? "not run"
                : lines.isEmpty() ? "no result"
                                  : "done");
    return asked && !lines.isEmpty() ? 0 : 1;
}

// ---- end of --risk ----

// ---- --hold-checkpoint <number> ----

/**
 * The stored family of the number in the pedigree window, a check-point created on it and the
 * first individual's proband mark turned inside it, so that it has written; then "checkpoint
 * held" and the family's lock as the database holds it are printed, and the check-point is held
 * until a line comes on standard input. Then it is cleared and the window closes. The
 * library's messages meanwhile are answered OK, as a user at the screen would. The failures of
 * the command, or -1 when the arguments do not ask for it.
 */
int holdCheckPointCommand(QLibrary &library, QSqlDatabase &db, int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[2], "--hold-checkpoint") != 0)
        return -1;
    if (argc < 4) {
        std::fprintf(stderr, "--hold-checkpoint takes the family's number\n");
        return 1;
    }
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->inherits("TPedigreeForm"))
            return;
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
                button->click();
                return;
            }
    });
    answering.start(50);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    QWidget *held = nullptr;
    const auto trigger = [&held](const char *name) {
        QAction *action = held->findChild<QAction *>(QLatin1String(name));
        if (action)
            action->trigger();
        return action != nullptr;
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        input.setEnabled(false);
        char line[256];
        if (::read(STDIN_FILENO, line, sizeof line) < 0)
            std::fprintf(stderr, "standard input could not be read\n");
        trigger("CheckPointClearAction");
        held->close();
    });
    QObject waiting;
    bool holding = false;
    std::function<void()> hold = [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("TPedigreeForm") && window->isVisible()) {
                held = window;
                QMetaObject::invokeMethod(window, "selectIndividual", Q_ARG(int, 0));
                holding = trigger("CheckPointStartAction") && trigger("ProbandAction");
                const QVariant lock = scalar(db,
                                             QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE "
                                                            "UserPedigreeID='%1'")
                                                 .arg(QString::fromLocal8Bit(argv[3])));
                std::printf(
                    "checkpoint %s: IsInUse %d\n", holding ? "held" : "not made", lock.toInt());
                std::fflush(stdout);
                if (holding)
                    input.setEnabled(true);
                else
                    window->close();
                return;
            }
        // The window is not up yet: the family is still loading.
        QTimer::singleShot(200, &waiting, hold);
    };
    QTimer::singleShot(0, &waiting, hold);
    int32_t type = 601;
    show(&type, argv[3], "", "", "", nullptr);
    std::printf("showFamily 601 with a checkpoint held: closed\n");
    return holding ? 0 : 1;
}

// ---- end of --hold-checkpoint ----

// ---- --haplotypes ----

/**
 * --haplotypes general|nocrossover|recessive|dominant|merlin <number> [--select <index>]: the
 * stored family of the number in the pedigree window, the individual at the list index selected
 * (the affected child of a recessive building), and the window's command for that kind of
 * haplotypes run from inside the window's modal loop. The window stays until it is closed; then
 * the family's stored alleles are printed. The markers shown are the settings' chromosome or
 * set, with genetic markers shown in the settings file.
 * The failures of the command, or -1 when the arguments do not ask for it.
 */
int haplotypesCommand(QLibrary &library, QSqlDatabase &db, int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[2], "--haplotypes") != 0)
        return -1;
    struct TKind
    {
        const char *name;
        const char *routine;
    };
    const TKind kinds[] = {{"general", "GenHapActionExecute"},
                           {"nocrossover", "NoCrossOverActionExecute"},
                           {"recessive", "AffRecActionExecute"},
                           {"dominant", "AffDomActionExecute"},
                           {"merlin", "MerlinActionExecute"}};
    const char *routine = nullptr;
    for (const TKind &kind : kinds)
        if (argc > 3 && std::strcmp(argv[3], kind.name) == 0)
            routine = kind.routine;
    int select = -1;
    if (argc > 6 && std::strcmp(argv[5], "--select") == 0)
        select = std::atoi(argv[6]);
    if (!routine || argc < 5) {
        std::fprintf(stderr,
                     "--haplotypes takes general, nocrossover, recessive, dominant or merlin, "
                     "then the family's number, then --select <index> when wanted\n");
        return 1;
    }
    auto show = resolve<TShowFamily>(library, "showFamily");
    if (!show)
        return 1;
    const char *number = argv[4];
    QObject waiting;
    bool asked = false;
    std::function<void()> build = [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("TPedigreeForm") && window->isVisible()) {
                if (select >= 0)
                    QMetaObject::invokeMethod(window, "selectIndividual", Q_ARG(int, select));
                asked = QMetaObject::invokeMethod(window, routine);
                if (!asked)
                    window->close();
                return;
            }
        // The window is not up yet: the family is still loading.
        QTimer::singleShot(200, &waiting, build);
    };
    QTimer::singleShot(0, &waiting, build);
    int32_t type = 601;
    show(&type, number, "", "", "", nullptr);
    std::printf("showFamily 601 with %s haplotypes: %s\n", argv[3], asked ? "closed" : "not built");

    QSqlQuery alleles(db);
    alleles.prepare(QStringLiteral(
        "SELECT i.IDNum, m.MarkerName, a.Allele1, a.Origin1, a.Allele2, a.Origin2 FROM "
        "IndAlleles a JOIN Individuals i ON i.InternalIndividualID = a.IndividualID JOIN "
        "GeneticMarkers m ON m.MarkerID = a.MarkerID JOIN Pedigrees p ON p.PedigreeID = "
        "i.PedigreeID WHERE p.UserPedigreeID = ? ORDER BY i.IDNum, m.MarkerName"));
    alleles.addBindValue(QString::fromLocal8Bit(number));
    if (!alleles.exec()) {
        std::fprintf(
            stderr, "cannot read the alleles: %s\n", qPrintable(alleles.lastError().text()));
        return 1;
    }
    while (alleles.next())
        std::printf("  %s %s: %d (origin %d), %d (origin %d)\n",
                    qPrintable(alleles.value(0).toString()),
                    qPrintable(alleles.value(1).toString()),
                    alleles.value(2).toInt(),
                    alleles.value(3).toInt(),
                    alleles.value(4).toInt(),
                    alleles.value(5).toInt());
    return asked ? 0 : 1;
}

// ---- end of --haplotypes ----

// ---- --markers ----

/**
 * The library's genetic markers form, found by the type name the library registers at openDll,
 * shown until it is closed (its sets form opens from it); then the markers and sets stored.
 * The user administration form will open it in the product.
 */
int markersCommand(QLibrary &library, QSqlDatabase &db, int argc, char **argv)
{
    (void)library;
    if (argc < 3 || std::strcmp(argv[2], "--markers") != 0)
        return -1;
    int result = 0;
    if (!showRegisteredForm("TGeneticMarkersForm*", "editMarkers", "genetic markers form", result))
        return 1;
    QSqlQuery query(db);
    for (const char *table : {"GeneticMarkers", "MarkerSets", "GeneticMarkersSets"}) {
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            || !query.next())
            return 1;
        std::printf("%s: %d rows\n", table, query.value(0).toInt());
    }
    std::printf("genetic markers form: closed (%d)\n", result);
    return 0;
}

// ---- end of --markers ----

// ---- --tests ----

/**
 * The library's test list ("Test descriptions and types"), found by the type name the library
 * registers at openDll, shown until it is closed; then its modal result and the stored tests.
 * The individual data form and the user administration give it its entries in the product.
 * The failures of the command, or -1 when the arguments do not ask for it.
 */
int testsCommand(QLibrary &library, QSqlDatabase &db, int argc, char **argv)
{
    (void)library;
    if (argc < 3 || std::strcmp(argv[2], "--tests") != 0)
        return -1;
    int result = 0;
    if (!showRegisteredForm("TTestAdministrationForm*", "execute", "test list", result))
        return 1;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT TestID, Name, TestKind, Description FROM Tests ORDER "
                                   "BY Name")))
        return 1;
    while (query.next())
        std::printf("test %d: %s, kind %d, %s\n",
                    query.value(0).toInt(),
                    qPrintable(query.value(1).toString()),
                    query.value(2).toInt(),
                    qPrintable(query.value(3).toString()));
    std::printf("tests: closed with %d\n", result);
    return 0;
}

// ---- end of --tests ----

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: stirpexHost <absolute path of the main library> [--show | --graph "
            "<number> | --disease-lists | --pedigree-info <number> | --symbol-meanings "
            "user|default|admin | --symbol-sets | --find | --append <number> | --close-options | "
            "--haplotypes general|nocrossover|recessive|dominant|merlin "
            "<number> [--select <index>] | --markers | --tests | --sql-copy | --match-ethnicity|"
            "--match-manifestation <name> [<code> <code system>] | --load <code> [<number>] | "
            "--risk wijnen|mmr <number> [<index>] | --hold-checkpoint <number>]\n");
        return 2;
    }
    const bool showWindow = argc > 2 && std::strcmp(argv[2], "--show") == 0;
    const char *graphNumber = argc > 3 && std::strcmp(argv[2], "--graph") == 0 ? argv[3] : nullptr;
    const bool editLists = argc > 2 && std::strcmp(argv[2], "--disease-lists") == 0;
    // The pedigree information form over a stored family.
    const char *infoNumber =
        argc > 3 && std::strcmp(argv[2], "--pedigree-info") == 0 ? argv[3] : nullptr;
    // --symbol-meanings and its usage.
    const bool editMeanings = argc > 2 && std::strcmp(argv[2], "--symbol-meanings") == 0;
    const char *meaningsUsage = argc > 3 ? argv[3] : "";
    // --append and the number of the family appended to.
    const char *appendNumber =
        argc > 3 && std::strcmp(argv[2], "--append") == 0 ? argv[3] : nullptr;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(path).isAbsolute()) {
        std::fprintf(stderr, "the library must be given by its absolute path\n");
        return 2;
    }
    QLibrary library(path);
    if (!library.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], qPrintable(library.errorString()));
        return 1;
    }

    int failures = 0;
    std::string reply =
        QCoreApplication::applicationFilePath().toStdString() + std::string(508, ' ');
    TRoutine newIndividual = nullptr;
    TRoutine help = helpRoutine;
    if (auto open = resolve<TOpenDll>(library, "openDll")) {
        const bool ready = open(0, reply.data(), &newIndividual, &help);
        std::printf("openDll: %s\n", ready ? "ready" : "failed");
        printReply(reply);
        failures += ready ? 0 : 1;
    } else {
        ++failures;
    }

    if (auto logOn = resolve<TIsUserAdministrator>(library, "isUserAdministrator")) {
        // STIRPEX_HOST_USER ("name|password") logs on as that user for trying forms by hand;
        // otherwise the host runs as the batch user.
        char name[256] = "@FAMREC@)";
        const QByteArray handUser = qgetenv("STIRPEX_HOST_USER");
        if (!handUser.isEmpty())
            qstrncpy(name, handUser.constData(), sizeof name);
        bool valid = false;
        bool cancelled = true;
        const bool administrator = logOn(&valid, &cancelled, name);
        std::printf("isUserAdministrator: %s, valid %d, cancelled %d, administrator %d\n",
                    name,
                    int(valid),
                    int(cancelled),
                    int(administrator));
        failures +=
            valid && !cancelled && (!handUser.isEmpty() || std::strcmp(name, "GEDCOMuser") == 0)
                ? 0
                : 1;
    } else {
        ++failures;
    }

    {
        QSqlDatabase db = pedigreeDatabase();
        if (!db.isOpen() || !storeDemonstrationFamily(db))
            ++failures;
        else if (graphNumber)
            failures += showMarriageGraph(library, graphNumber);
        else if (showWindow)
            failures += showDemonstrationFamily(library);
        else if (editLists)
            failures += editDiseaseLists();
        else if (infoNumber)
            failures += showPedigreeInformation(library, infoNumber);
        else if (editMeanings)
            failures += editSymbolMeanings(meaningsUsage);
        else if (argc > 2 && std::strcmp(argv[2], "--symbol-sets") == 0)
            failures += showSymbolSets(library, db);
        else if (argc > 2 && std::strcmp(argv[2], "--find") == 0)
            failures += findPedigree();
        else if (appendNumber)
            failures += appendFromDatabase(library, db, appendNumber);
        else if (argc > 2 && std::strcmp(argv[2], "--close-options") == 0)
            failures += editCloseOptions(db);
        else if (argc > 2 && std::strcmp(argv[2], "--sql-copy") == 0)
            failures += copyToSQL();
        else if (const int r = haplotypesCommand(library, db, argc, argv); r >= 0)
            failures += r;
        else if (const int r = markersCommand(library, db, argc, argv); r >= 0)
            failures += r;
        else if (const int r = testsCommand(library, db, argc, argv); r >= 0)
            failures += r;
        else if (const int r = matchImportedName(argc, argv); r >= 0)
            failures += r;
        else if (const int r = loadCommand(library, argc, argv); r >= 0)
            failures += r;
        else if (const int r = riskCommand(library, argc, argv); r >= 0)
            failures += r;
        else if (const int r = holdCheckPointCommand(library, db, argc, argv); r >= 0)
            failures += r;
        else
            failures += writeFamilyAsPNG(library, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);

    if (auto close = resolve<TCloseDll>(library, "closedll")) {
        close();
        std::printf("closedll: done\n");
    } else {
        ++failures;
    }
    library.unload();
    return failures == 0 ? 0 : 1;
}
