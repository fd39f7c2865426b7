// The pedigree database by hand: a first start in an empty folder, the fixture families
// written into it, and one family opened by number, printed, held and closed.
// Usage:
//   lineacor-database-demo [folder] [--connection "ADO string"] [--load-fixtures]
//                          [--open NUMBER [--user ID] [--hold SECONDS]]
//   lineacor-database-demo COMMAND [folder] [--connection "ADO string"] [--user ID] ...
// COMMAND writes (the fixture families are written first when missing):
//   roundtrip [--day-first]  a generated family stored whole, reloaded by number and compared
//   updates [--read-only]    each member of the four field sets alone, statement and values
//   snapshot [--no-file]     an SVG picture in "snapshotFile.svg" stored with family "10"
//   result                   a risk result stored with family "10"; the marker box stays
//   sql [--open NUMBER] [--out FILE] [--verify]
//                            a family collected as statements for another database
// The folder (default: the current one) is the root of every folder the program uses:
// the connections file "Stirpex.cst" and the embedded databases go to its
// common/Lineacor/. Nobody answers questions: each is printed and answered with its
// default.

#include "TFixtureFamilies.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "databaseDemoWrites.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QDir>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Shared by the functions of this file and handed to runWriteCommand by reference, so the text of
// both halves passes through one buffer and keeps its order. QTextStream holds text back until it
// is flushed, hence the explicit flushes before the waits and at the end.
QTextStream out(stdout);

// Answers at once, so a run does not stop for a person. Messages and input requests are echoed to
// the output; a file choice, a text to show and a modal dialog are answered silently, with an
// empty name, nothing and mrCancel.
class TDemoPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        out << "  [message] " << request.title << ": " << request.instruction << ' '
            << request.content << '\n';
        out.flush();
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &request) override
    {
        out << "  [input] " << request.title << ": " << request.instruction << " -> \""
            << request.initialText << "\"\n";
        return request.initialText;
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

// The initial values hold for arguments that are not given. An empty command selects the mode that
// loads fixtures or opens a family, and an empty open means that no family number was given.
// write.number is not set by parse: main copies open into it before a command runs.
struct TOptions
{
    QString folder = QDir::currentPath();
    QString connection;
    bool loadFixtures = false;
    QString open;
    QString user = QStringLiteral("adm1");
    int holdSecs = 0;
    QString command;
    TWriteOptions write;
};

// Returns false at the first argument it cannot use, leaving options partly filled; main then
// prints the usage and ends with 2. A command is recognised in first place only: further on the
// same word is taken as the folder. If several bare words are given, the last one becomes the
// folder.
bool parse(const QStringList &args, TOptions &options)
{
    int first = 1;
    if (args.size() > 1 && isWriteCommand(args[1])) {
        options.command = args[1];
        first = 2;
    }
    for (int i = first; i < args.size(); ++i) {
        const QString &a = args[i];
        // Guards each ++i below. An option that needs a value but stands last matches none of its
        // branches, reaches the final else and is refused, so "--open" alone does not read past
        // the end of the list.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--day-first"))
            options.write.dayFirst = true;
        else if (a == QLatin1String("--read-only"))
            options.write.readOnly = true;
        else if (a == QLatin1String("--no-file"))
            options.write.noFile = true;
        else if (a == QLatin1String("--verify"))
            options.write.verify = true;
        else if (a == QLatin1String("--out") && hasValue)
            options.write.outFile = args[++i];
        else if (a == QLatin1String("--load-fixtures"))
            options.loadFixtures = true;
        else if (a == QLatin1String("--connection") && hasValue)
            options.connection = args[++i];
        else if (a == QLatin1String("--open") && hasValue)
            options.open = args[++i];
        else if (a == QLatin1String("--user") && hasValue)
            options.user = args[++i];
        else if (a == QLatin1String("--hold") && hasValue) {
            // toInt gives 0 for text that is no number, so ok is needed to tell "0" from "abc".
            // "--hold 0" is accepted and means no hold, while "--hold abc" and "--hold -5" are
            // refused.
            bool ok = false;
            options.holdSecs = args[++i].toInt(&ok);
            if (!ok || options.holdSecs < 0)
                return false;
        } else if (!a.startsWith(QLatin1String("--")))
            options.folder = QDir(a).absolutePath();
        else
            return false;
    }
    return true;
}

// Asks the database itself instead of the loaded pedigree, so the answer shows the lock as it
// stands at the moment of the call. A failing query and an unknown number both give "(no row)".
QString lockState(TDataConnection &connection, const QString &number)
{
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral(
        "SELECT IsInUse, LockedBy, LockDateTime FROM Pedigrees WHERE UserPedigreeID = ?"));
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        return QStringLiteral("(no row)");
    // The three values go into one arg call, which replaces the markers together. With chained
    // calls, a "%2" inside a user name would be taken for a marker.
    return QStringLiteral("IsInUse %1, LockedBy \"%2\", LockDateTime \"%3\"")
        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
}

// The position counts from 0 in the shared disease key. A position outside it, or one without an
// entry, gives a numbered text instead: with three diseases in the key, position 3 prints "disease
// 3".
QString diseaseName(int position)
{
    const TManifestation *m = position >= 0 && position < Manifestations().numManifestations()
                                  ? Manifestations().getManifestation(position)
                                  : nullptr;
    return m ? m->description() : QStringLiteral("disease %1").arg(position);
}

// A relationship may lack a partner object; the question mark keeps its line readable and avoids a
// call through a null pointer.
QString partner(const TSymbol *symbol)
{
    return symbol ? symbol->getDBID(PedigreeDB) : QStringLiteral("?");
}

// Reads diseases and the marker box from shared instances, not from the pedigree argument. It
// therefore has to run after the load and before another family replaces what they hold.
void printPedigree(TPedigree &pedigree)
{
    out << "\nFamily \"" << pedigree.PedigreeNumber() << "\" (" << pedigree.name()
        << "), database id " << pedigree.DBPedigreeID() << ", " << pedigree.numSymbols()
        << " individuals\n";
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol *s = pedigree.getSymbol(i);
        out << "  [" << i << "] id " << s->getDBID(PedigreeDB) << ", individual "
            << s->individualID() << ", " << s->FirstName() << (s->visible() ? "" : " (hidden)")
            << '\n';
        // A diagnosis holds no name here: its ID is used as the position in the disease key.
        for (int m = 0; m < s->numManifestations(); ++m)
            out << "      diagnosis: " << diseaseName(s->getManifestation(m)->ID()) << '\n';
        for (int k = 0; k < s->Markers().numMarkers(); ++k) {
            const TIndMarker *marker = s->Markers().getMarker(k);
            out << "      marker " << marker->Name() << " (chromosome " << marker->chromosome()
                << "):";
            // Alleles are counted from 1, unlike the other indexes in this function.
            for (int a = 1; a <= 4; ++a)
                out << ' ' << marker->getAllele(a).allele;
            out << '\n';
        }
        if (!s->comment().isEmpty())
            out << "      comment: " << s->comment().join(QStringLiteral(" / ")) << '\n';
    }
    out << "Relationships: " << pedigree.famAttributes().number() << '\n';
    for (int r = 0; r < pedigree.famAttributes().number(); ++r) {
        const TFamAttributes *rel = pedigree.famAttributes().getAttributes(r);
        out << "  " << rel->relDBID() << ": " << partner(rel->Mum()) << " + " << partner(rel->Dad())
            << (rel->consanguineous() ? ", consanguineous" : "")
            << (rel->noissue() ? ", no issue" : "") << ", line colour " << rel->LineColour()
            << ", comment \"" << rel->Comments() << "\"\n";
    }
    out << "Annotations: " << pedigree.numAnnotations() << '\n';
    for (int a = 0; a < pedigree.numAnnotations(); ++a)
        out << "  " << pedigree.getAnnotation(a)->name() << ", "
            << pedigree.getAnnotation(a)->stream().size() << " bytes of text\n";
    out << "Marker box at (" << geneticMarkerBox().posX() << ", " << geneticMarkerBox().posY()
        << ")\n";
    out.flush();
}

// Returns 0 once the family has been opened and closed, 1 when getPedigree answers with anything
// but 0. The lock state is printed after opening, during the hold and after closing, so that the
// three can be compared.
int openFamily(QGuiApplication &app, TPedigreeDataModule &module, const TOptions &options)
{
    // Locals are destroyed in reverse order, so owner, whose address source receives, outlives
    // source.
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    TPedigree pedigree;
    QString info = options.open;
    bool boxSet = false;
    const int result = source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
    out << "\ngetPedigree(601, \"" << options.open << "\") as \"" << options.user
        << "\": " << result << '\n';
    if (result != 0)
        return 1;
    printPedigree(pedigree);
    // Kept for the end of the function, where it decides whether there is a lock of this run to
    // release.
    const bool readOnly = pedigree.IsReadOnlyPedigree();
    out << "Opened " << (readOnly ? "READ-ONLY" : "for writing") << "; "
        << lockState(module.PedigreeDBConnection, options.open) << '\n';
    out.flush();
    if (options.holdSecs > 0) {
        out << "Holding for " << options.holdSecs << " s (lock timer "
            << (source.LockTimer() && source.LockTimer()->isActive() ? "running" : "stopped")
            << ")\n";
        out.flush();
        // The callback captures locals by reference. That holds because show lives in this block
        // and app.exec returns before the block is left.
        QTimer show;
        QObject::connect(&show, &QTimer::timeout, &app, [&] {
            out << "  " << lockState(module.PedigreeDBConnection, options.open) << '\n';
            out.flush();
        });
        // The first line comes after five seconds, not at once: a hold of 12 seconds prints the
        // state at about 5 and 10 seconds, a hold of 3 seconds prints none.
        show.start(5000);
        // Ends the event loop started on the next line. Without that loop neither timer would
        // fire.
        QTimer::singleShot(options.holdSecs * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    // A family opened read-only may be locked by somebody else, so its lock is left alone.
    if (!readOnly)
        source.clearPedigreeLock(pedigree.DBPedigreeID());
    out << "Closed; " << lockState(module.PedigreeDBConnection, options.open) << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, whose constructor chooses the platform plugin.
    // Offscreen needs no display; a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TOptions options;
    // The exit codes are 2 for arguments that cannot be used, 1 for a step that failed and 0 for
    // success.
    if (!parse(app.arguments(), options)) {
        std::fprintf(stderr,
                     "usage: lineacor-database-demo roundtrip|updates|snapshot|result|sql "
                     "[folder] [--connection TEXT] [--user ID] [--day-first] [--read-only] "
                     "[--no-file] [--open NUMBER] [--out FILE] [--verify]\n");
        std::fprintf(stderr,
                     "usage: lineacor-database-demo [folder] [--connection TEXT] "
                     "[--load-fixtures] [--open NUMBER [--user ID] [--hold SECONDS]]\n");
        return 2;
    }
    if (!folders::makeFolder(options.folder, false)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(options.folder));
        return 1;
    }
    // Set before the data module is created, because the connections file and the embedded
    // databases are looked for below this root.
    folders::setFolderRoot(options.folder);

    TDemoPresenter presenter;
    // Declared after the presenter it refers to, so it is destroyed first and does not outlive it.
    // The same order holds for settings and settingsInPlace.
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    // The writers write every column of a database at the current version.
    if (!options.command.isEmpty())
        settings.setDBVersion(QStringLiteral("1.42"));
    // The user row is made up here and not read from a database: whatever ID is given gets the
    // editor and administrator permissions. The updates command replaces it by a row without
    // permissions when --read-only is given.
    TUserRow user;
    user.userID = options.user;
    user.fullName = options.user;
    user.permissions.include(TUserDetails::kEditor);
    user.permissions.include(TUserDetails::kAdministrator);
    user.isValid = true;
    UserDetails().fillFromLogOn(user);

    int result = 0;
    try {
        // Lives inside the try block, so an exception from opening or writing destroys the module
        // first and then reaches the handler, which turns it into exit code 1.
        TPedigreeDataModule module;
        bool open = false;
        if (options.connection.isEmpty()) {
            open = module.openNamedConnection(module.PedigreeDBConnection,
                                              QStringLiteral("PedigreeDB"));
            out << "Connections file: " << DBConnections().connectionsFile() << '\n';
        } else {
            module.PedigreeDBConnection.setConnectionString(options.connection);
            // A given string is opened as it stands; its kind is read as the data module
            // reads that of a named connection.
            open = module.PedigreeDBConnection.Open();
            if (open)
                module.detectDBType(module.PedigreeDBConnection, module.pedigreeDBType);
        }
        out << "Pedigree database " << (open ? "open" : "NOT open") << '\n';
        out.flush();
        if (!open)
            result = 1;
        if (open && options.loadFixtures) {
            QSqlDatabase db = module.PedigreeDBConnection.database();
            QString error;
            bool ok = true;
            // The schema is created only in a database without a Pedigrees table. Letter case is
            // ignored because database systems differ in how they report table names.
            if (!db.tables().contains(QStringLiteral("Pedigrees"), Qt::CaseInsensitive))
                ok = createSchema(db, eSchemaDatabase::sdPedigree, &error);
            // When the schema could not be created, the families are not attempted and error keeps
            // the text of that first failure.
            ok = ok && fixtures::loadFixtureFamilies(db, &error);
            out << (ok ? QStringLiteral("Fixture families written")
                       : QStringLiteral("Fixture families NOT written: ") + error)
                << '\n';
            if (!ok)
                result = 1;
        }
        // A command takes precedence over plain opening, and neither runs after the fixtures
        // failed. With a command, --open merely names the family, and of the commands sql alone
        // uses it.
        if (open && result == 0 && !options.command.isEmpty()) {
            options.write.number = options.open;
            result = runWriteCommand(options.command, module, options.write, out);
        } else if (open && result == 0 && !options.open.isEmpty())
            result = openFamily(app, module, options);
    } catch (const std::exception &error) {
        out << "failed: " << error.what() << '\n';
        result = 1;
    }
    out.flush();
    // Replaces the made-up user by an empty row. The handler above falls through to here, so this
    // also happens after a caught exception.
    UserDetails().fillFromLogOn(TUserRow{});
    return result;
}
