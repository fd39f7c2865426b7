/*
 * Checks TPackage on real files in a temporary folder: tests build a package from a map of parts,
 * open it, and compare the result with that map or with the file's earlier bytes. Replacing and
 * removing parts only prepares changes; commit is the step that brings them to the file. Failures
 * come back as an empty result plus an error text.
 */
#include "TDocxFixture.h"
#include "foundation/uOfficeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using office::TPackage;

namespace {} // namespace

TEST(OfficePackages, MissingAndDamagedFilesAreRefusedNamingThem)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.docx"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.docx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes start like a zip entry, so looking at the signature alone would not be enough to
    // refuse this file.
    file.write("PK\x03\x04 not really a package");
    file.close();
    for (const QString &path : {missing, damaged}) {
        for (bool writable : {false, true}) {
            QString error;
            EXPECT_FALSE(TPackage::open(path, writable, error));
            EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
        }
    }
}

TEST(OfficePackages, PartsAreFoundWithoutCase)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.docx"));
    const QMap<QString, QByteArray> parts = docxParts("<w:p/>");
    ASSERT_TRUE(writePackage(path, parts));
    QString error;
    const auto package = TPackage::open(path, false, error);
    ASSERT_TRUE(package) << error.toStdString();
    EXPECT_EQ(package->part(QStringLiteral("WORD/Styles.xml"), error),
              parts.value(QStringLiteral("word/styles.xml")));
    const std::optional<QByteArray> none = package->part(QStringLiteral("word/none.xml"), error);
    // Absence is told by a null array inside a set optional, so a caller has to test both levels.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isNull());
}

TEST(OfficePackages, ReplacedAndDroppedPartsReachTheFileOnlyAtCommitAndTheOthersStayAsTheyWere)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.docx"));
    const QMap<QString, QByteArray> parts = docxParts("<w:p/>");
    ASSERT_TRUE(writePackage(path, parts));
    const QByteArray before = contents(path);

    QString error;
    auto package = TPackage::open(path, true, error);
    ASSERT_TRUE(package) << error.toStdString();
    ASSERT_TRUE(package->replacePart(QStringLiteral("word/document.xml"), "<new/>", error));
    // A part is dropped by its name without case; a part that is not there is no failure.
    ASSERT_TRUE(package->removePart(QStringLiteral("Word/STYLES.xml"), error));
    ASSERT_TRUE(package->removePart(QStringLiteral("word/none.xml"), error));
    // Replacing and removing have reported success by now, yet the file must still match byte for
    // byte.
    EXPECT_EQ(contents(path), before);
    ASSERT_TRUE(package->commit(error)) << error.toStdString();
    package.reset();

    // Starting from all the source parts makes the comparison cover the untouched ones too.
    QMap<QString, QByteArray> expected = parts;
    expected.insert(QStringLiteral("word/document.xml"), "<new/>");
    expected.remove(QStringLiteral("word/styles.xml"));
    EXPECT_EQ(readPackage(path), expected);
}

TEST(OfficePackages, ChangesNotCommittedAreDropped)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.docx"));
    ASSERT_TRUE(writePackage(path, docxParts("<w:p/>")));
    const QByteArray before = contents(path);
    QString error;
    {
        // The inner block ends the package's life without a commit before the file is compared.
        const auto package = TPackage::open(path, true, error);
        ASSERT_TRUE(package);
        ASSERT_TRUE(package->replacePart(QStringLiteral("word/document.xml"), "<new/>", error));
    }
    EXPECT_EQ(contents(path), before);
}
