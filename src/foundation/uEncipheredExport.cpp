/*
 * Replaces an exported file by its enciphered form and then mails it or tells the user where it
 * is. encryptAndMailFile clears a leftover work file, fetches the pass key, has writeEnciphered do
 * the whole conversion, and only after that succeeds removes the plain file. The order matters:
 * until the rename is done the plain file is the only complete copy. Failures up to that point end
 * with 0, while later ones no longer undo the encryption.
 */
#include "foundation/uEncipheredExport.h"

#include "foundation/uAttributes.h"
#include "foundation/uCipher.h"
#include "foundation/uMail.h"
#include "foundation/uMessageDialog.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kTitle = QStringLiteral("Encrypting and sending mail");

// The extension after the last "." of the file's own name is replaced; without one it is added.
QString withExtension(const QString &fileName, const QString &extension)
{
    // The dot must lie in the file's own name: "/tmp/ped.emf" becomes "/tmp/ped.eb1", but
    // "/a.b/ped" has its last dot in the folder and becomes "/a.b/ped.eb1". Without a slash
    // lastIndexOf gives -1 and the name starts at 0.
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot >= nameStart ? fileName.left(dot) : fileName) + extension;
}

// OPENSSL_cleanse is used because a plain memset just before the memory is released may be
// optimised away. data() detaches a shared array, so only the copy held by this variable is
// overwritten.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void tellFailure(const QString &instruction, const QString &reason)
{
    showMessageDialog(kTitle, instruction, reason, cbCancel, 0, tiError);
}

// Writes the enciphered file beside the plain one and renames it into place, so that a reader
// never meets half a file and a failure leaves nothing behind.
bool writeEnciphered(const QString &plainName,
                     const QString &workName,
                     const QString &targetName,
                     const QString &passKey,
                     QString &reason)
{
    QFile plain(plainName);
    if (!plain.open(QIODevice::ReadOnly)) {
        reason = plain.errorString();
        return false;
    }
    QByteArray clear = plain.readAll();
    // readAll returns whatever it got and reports a failure only through error(). Without this
    // check a partly read file would be enciphered and the plain one then deleted. Both values are
    // taken before close(), which can reset them.
    const bool readWhole = plain.error() == QFileDevice::NoError;
    reason = plain.errorString();
    plain.close();
    if (!readWhole) {
        wipe(clear);
        return false;
    }
    const std::optional<QByteArray> enciphered = cipher::encipherBytes(clear, passKey);
    // Wiped before the result is looked at, so the plain bytes go on success and failure alike.
    wipe(clear);
    if (!enciphered) {
        reason = QStringLiteral("The cipher could not run.");
        return false;
    }

    QFile work(workName);
    // NewOnly refuses a file that already exists, which is why the caller removes an old work file
    // first.
    if (!work.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = work.errorString();
        return false;
    }
    // The flush brings out errors of buffered writing, such as a full disk, while the older target
    // is still untouched.
    if (work.write(*enciphered) != enciphered->size() || !work.flush()) {
        reason = work.errorString();
        work.close();
        work.remove();
        return false;
    }
    work.close();
    // rename(2) replaces an older enciphered file of that name in one step.
    if (std::rename(QFile::encodeName(workName).constData(),
                    QFile::encodeName(targetName).constData())
        != 0) {
        // errno is read before the removal below, which could overwrite it.
        reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(workName);
        return false;
    }
    return true;
}

} // namespace

int encryptAndMailFile(const QString &fileName)
{
    const QString workName = withExtension(fileName, QStringLiteral(".eb1"));
    const QString targetName = withExtension(fileName, QStringLiteral(".ebl"));
    // Left by a run that was broken off; it would make the NewOnly open in writeEnciphered fail.
    if (QFile::exists(workName))
        QFile::remove(workName);

    TViewAttributes &attributes = settings();
    const QString passKey = attributes.PassKey();
    if (passKey.isEmpty()) {
        tellFailure(QStringLiteral("Cannot encrypt the file without a pass key!"),
                    QStringLiteral("Open the Attributes dialog at the Encryption tab"));
        return 0;
    }

    QString reason;
    if (!writeEnciphered(fileName, workName, targetName, passKey, reason)) {
        tellFailure(QStringLiteral("The file could not be encrypted."),
                    fileName + QStringLiteral("\n") + reason);
        return 0;
    }
    // A plain file already named ".ebl" was replaced by its enciphered self: nothing to delete.
    QFile plain(fileName);
    // Absolute paths are compared so that a relative and a full spelling of one file match. When
    // they match, the && stops before remove(), which would delete the enciphered result. A failed
    // removal is only reported: the mailing below still goes ahead.
    if (QFileInfo(fileName).absoluteFilePath() != QFileInfo(targetName).absoluteFilePath()
        && !plain.remove()) {
        // The enciphered file is in place; the user has to know that the plain one is still there.
        showMessageDialog(kTitle,
                          QStringLiteral("The file was encrypted, but the unencrypted file could "
                                         "not be deleted."),
                          fileName + QStringLiteral("\n") + plain.errorString(),
                          cbOK,
                          0,
                          tiWarning);
    }

    if (attributes.emailEncrypt()) {
        const int mailed = sendMailMAPI(attributes.TargetName(),
                                        attributes.TargetAddr(),
                                        attributes.SenderName(),
                                        true,
                                        targetName,
                                        attributes.MsgContent(),
                                        attributes.MsgSubject(),
                                        attributes.SenderAddr());
        // sendMailMAPI's 0 stands for success here; any other result leaves the enciphered file in
        // place and counts as enciphered only.
        return mailed == 0 ? 1 : 2;
    }
    showMessageDialog(kTitle,
                      QStringLiteral("Pedigree has been exported to the encrypted file -\n")
                          + targetName,
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
    return 2;
}
