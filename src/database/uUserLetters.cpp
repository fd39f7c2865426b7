/*
 * Builds the list of letters a user can pick and starts the writing of one. GetUserLetters fills
 * userLetters from the user database first and from the templates folder second, and WriteLetter
 * takes a position in that list as its Tag, so the order of filling decides what a Tag means.
 * writeUserForm does not look at the list: it hands its Tag straight to the add-ons library. Text
 * passes to and from that library in a fixed-size UTF-16 buffer, which is preset before a call and
 * read up to its first zero afterwards.
 */
#include "database/uConnectionString.h"
#include "database/uPedigreeDataModule.h"
#include "database/uQZAddons.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAddOnsContract.h"
#include "foundation/uAttributes.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uUserActionList.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace {

const QString kLettersSection = QStringLiteral("User letters");
const QString kLettersFolderKey = QStringLiteral("Letters folder");
// Preset in the buffer before the library is asked, so that a reply equal to this text means the
// library wrote nothing.
const QString kUntouchedReply = QStringLiteral("Letters from folder");

using TAddOnsBuffer = std::array<char16_t, kAddOnsBufferUnits>;

/** The buffer holding `text` (at most one unit less than its size) and zeros after it. */
TAddOnsBuffer bufferWith(const QString &text)
{
    TAddOnsBuffer buffer{};
    // One unit is kept back, so the zero from the initialisation above still ends a text that had
    // to be cut.
    const qsizetype units = std::min<qsizetype>(text.size(), kAddOnsBufferUnits - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), units, buffer.begin());
    return buffer;
}

/** The buffer's text up to its first zero, or all of it when it holds none. */
QString bufferText(const TAddOnsBuffer &buffer)
{
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return QString(reinterpret_cast<const QChar *>(buffer.data()), end - buffer.begin());
}

// The pointer leads into the string's own storage: it holds only while `text` lives and stays
// unchanged, so pass a named string or use it within the same call.
const char16_t *units(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

/** The macros of extMenu; false when the table cannot be read (no folder letters then either). */
bool addUserDatabaseLetters(TPedigreeDataModule &module)
{
    TDataConnection &user = module.UserDataConnection;
    // A user database that does not open counts as having no letters. The answer is still true, so
    // GetUserLetters goes on to the folder's templates.
    if (!user.Connected() && !module.openNamedConnection(user, QStringLiteral("UserDB")))
        return true;
    TStatementResult menu = user.run(QStringLiteral("SELECT * FROM extMenu ORDER BY ID;"));
    if (!menu)
        return false;
    while (menu.query.next())
        module.userLetters.emplace_back(menu.query.value(QStringLiteral("MacroName")).toString(),
                                        0);
    // The macros depend on extLetterData, so the table is tried only when there are macros. If it
    // cannot be read they are dropped from the list, while the procedures below are still added.
    if (!module.userLetters.empty()
        && !user.run(QStringLiteral("SELECT firstID FROM extLetterData;"))) {
        showMessageDialog(QStringLiteral("Checking external menu tables in the user database"),
                          QStringLiteral("The table \"extLetterData\" is missing or faulty. \r"
                                         "It should have at least one integer field called "
                                         "\"firstID\"."),
                          QStringLiteral("Please correct it as the macros will not work"),
                          cbOK,
                          0,
                          tiInformation);
        module.userLetters.clear();
    }
    TLetterList procedures;
    userActionList().addActions(
        procedures, 1, TConnectionItems::parse(user.ConnectionString()).valueOf({"Data Source"}));
    for (const TLetterItem &item : procedures)
        module.userLetters.emplace_back(item.name, item.object);
    return true;
}

/** The templates the add-ons library lists: "name;number;" pairs, each as 1000 + number. */
void addFolderLetters(TPedigreeDataModule &module)
{
    const QString folder = TPedigreeDataModule::lettersFolder();
    if (!QDir(folder).exists() || isFolderEmpty(folder))
        return;
    const auto listLetters =
        reinterpret_cast<TLetterMenuItems>(qzAddOns().resolve("LetterMenuItems"));
    if (!listLetters)
        return;
    TAddOnsBuffer buffer = bufferWith(kUntouchedReply);
    listLetters(units(folder), buffer.data());
    const QString reply = bufferText(buffer);
    if (reply == kUntouchedReply)
        return;
    const QStringList items = reply.split(QLatin1Char(';'));
    // The reply "Invite;3;Recall;7;" splits into five items, the last one empty. The pairs at 0
    // and 2 give Invite as 1003 and Recall as 1007; at 4 no partner is left and the loop ends.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        // A pair without a number is the tail of a short reply over the preset text.
        bool isNumber = false;
        const int number = items.at(i + 1).toInt(&isNumber);
        if (!items.at(i).isEmpty() && isNumber)
            module.userLetters.emplace_back(items.at(i), 1000 + number);
    }
}

} // namespace

QString TPedigreeDataModule::lettersFolder()
{
    return folders::libraryFolder() + QStringLiteral("QZUserDocuments/");
}

QString TPedigreeDataModule::folderLettersHint()
{
    // An empty hint means there is nothing to advise: either the library is not loaded, or the
    // folder has templates and the setting is on. Otherwise the text names just the steps still to
    // be done.
    if (!qzAddOns().loaded())
        return QString();
    const QString folder = lettersFolder();
    const bool fromFolder = settings().getLettersFromFolder();
    const QString tick = QStringLiteral("tick \"Get letter formats from folder\" on the General "
                                        "tab of Attributes (Management tab)");
    if (QDir(folder).exists() && !isFolderEmpty(folder))
        return fromFolder ? QString() : QStringLiteral("To list the letter templates, ") + tick;
    const QString putThere = QStringLiteral("To list letter templates, put them in the folder "
                                            "\"%1\"")
                                 .arg(QDir::toNativeSeparators(folder));
    return fromFolder ? putThere : putThere + QStringLiteral(" and ") + tick;
}

void TPedigreeDataModule::GetUserLetters()
{
    // Emptied first, so that a repeated call rebuilds the list instead of doubling it.
    userLetters.clear();
    if (settings().getLettersFromUser() && !addUserDatabaseLetters(*this))
        return;
    if (settings().getLettersFromFolder() && qzAddOns().loaded())
        addFolderLetters(*this);
}

void TPedigreeDataModule::WriteLetter(const QString &ID, int Tag)
{
    // Tag counts from 1: with three letters 1 to 3 are accepted, and the index is one less.
    if (Tag < 1 || Tag > int(userLetters.size()))
        return;
    const auto &[name, kind] = userLetters.at(std::size_t(Tag - 1));
    if (kind == 0 || kind == 2) {
        showMessageDialog(QStringLiteral("Letters"),
                          QStringLiteral("Letters of the user database run in Access, which this "
                                         "system does not have."),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    // The multi-argument form fills the places in one pass, so a percent sign inside a name is not
    // taken for a place. Name Recall, ID 12 and user ann give QZLetterRecall(12, "ann").
    userActionList().runAccessFunction(
        QStringLiteral("QZLetter%1(%2, \"%3\")").arg(name, ID, currentUser().userID()));
}

void TPedigreeDataModule::writeUserForm(int Tag, const QString &symStr)
{
    const auto fill = reinterpret_cast<TFillLetter>(qzAddOns().resolve("fillLetter"));
    if (!fill)
        return;
    TMemIniFile &file = settingsFiles().secondUserSettings();
    QString folder = file.ReadString(kLettersSection, kLettersFolderKey, QString());
    // A letter saved among the templates would be listed as one: the save dialog starts in the
    // folder last saved to, or the documents folder, never in the templates' own.
    if (!folder.isEmpty() && QDir(folder) == QDir(lettersFolder()))
        folder.clear();
    folder = fileDialogFolder(folder);
    // The buffer goes both ways: the starting folder goes in, and the text found there after the
    // call is stored as the folder for next time. If the library leaves it alone, the starting
    // folder is what gets stored.
    TAddOnsBuffer buffer = bufferWith(folder);
    fill(Tag, units(symStr), buffer.data());
    file.WriteString(kLettersSection, kLettersFolderKey, bufferText(buffer));
    if (!file.UpdateFile())
        showMessageDialog(QStringLiteral("Letters"),
                          QStringLiteral("The letters folder could not be kept."),
                          file.errorString(),
                          cbOK,
                          0,
                          tiWarning);
}
