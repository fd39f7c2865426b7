// One workstation of the lock tests, or one copy of the program, in a process of its own: its
// own connection, its own logged-on user and session, its own source. It takes commands, one a
// line, on its standard input and answers each with one line on its standard output:
//
//   lock <id>    takes the family's lock       -> "taken" or "refused", after every message
//                                                 shown meanwhile as "message <title>|<text>"
//   open <number> opens the family as the window does, by its number -> "opened" (its lock
//                taken), "read only" or "failed", after the messages
//   tick         what the lock timer does       -> "held" or "lost"
//   write <id>   renames the family             -> "written", "lost" or "failed"
//   release <id> releases the family's lock      -> "released"
//   session      the session its locks name     -> the session's text
//   ping                                         -> "pong"
//   quit         ends without releasing anything
//
// Arguments: the connections file, the user id and the computer name to log on with.

#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserRow.h"
#include "model/uPedigree.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

// Shows every message as a line and answers OK.
class TPrintingPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        QString text = request.instruction;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        answer(QStringLiteral("message ") + request.title + QLatin1Char('|') + text);
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::cerr << "usage: lockWorkstation <connections file> <user id> <computer>\n";
        return 2;
    }
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    folders::setFolderRoot(root.path());
    TPrintingPresenter printing;
    const TScopedInstance<TPresenter> presenterInPlace{printing};
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace{settings};
    DBConnections().cstFile = args[1];

    TPedigreeDataModule module;
    if (!module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB"))) {
        std::cerr << "no connection\n";
        return 3;
    }
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    TUserRow row;
    row.userID = args[2];
    row.isValid = true;
    row.permissions = bitset{TUserDetails::kEditor};
    UserDetails().fillFromLogOn(row);
    UserDetails().setSessionID(source.LogUserIn(args[2], args[3], QStringLiteral("clinic")));
    const TFreshInstance<TLockFailureExit> exitHook([] { answer(QStringLiteral("exit")); });
    answer(QStringLiteral("ready"));

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        const QString command = words.value(0);
        const int id = words.value(1).toInt();
        if (command == QLatin1String("lock")) {
            answer(source.updatePedigreeLock(id, ltOrdinary) ? QStringLiteral("taken")
                                                             : QStringLiteral("refused"));
        } else if (command == QLatin1String("open")) {
            TPedigree pedigree;
            QString number = words.value(1);
            bool boxSet = false;
            const int loaded =
                source.getPedigree(601, pedigree, number, TCheckDBPedigree(), boxSet, false);
            source.setBasePedigree(nullptr);
            answer(loaded != 0                     ? QStringLiteral("failed")
                   : pedigree.IsReadOnlyPedigree() ? QStringLiteral("read only")
                                                   : QStringLiteral("opened"));
        } else if (command == QLatin1String("write")) {
            try {
                source.writeStatement(
                    QStringLiteral("UPDATE Pedigrees SET PedigreeName = :param0 WHERE "
                                   "PedigreeID = :param1;"),
                    {args[2], id});
                answer(QStringLiteral("written"));
            } catch (const TLockLostError &) {
                answer(QStringLiteral("lost"));
            } catch (const TDatabaseError &) {
                answer(QStringLiteral("failed"));
            }
        } else if (command == QLatin1String("tick")) {
            source.lockTimerFired();
            answer(source.lockLost() ? QStringLiteral("lost") : QStringLiteral("held"));
        } else if (command == QLatin1String("session")) {
            answer(lockSessionText());
        } else if (command == QLatin1String("release")) {
            source.clearPedigreeLock(id);
            answer(QStringLiteral("released"));
        } else if (command == QLatin1String("ping")) {
            answer(QStringLiteral("pong"));
        } else if (command == QLatin1String("quit")) {
            break;
        }
    }
    return 0;
}
