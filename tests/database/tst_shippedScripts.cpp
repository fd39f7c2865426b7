#include "database/uDatabaseSchema.h"
#include "foundation/uPasswordHash.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString shippedText(const QString &fileName)
{
    QFile file(QDir(QStringLiteral(LINEACOR_SQL_DIR)).filePath(fileName));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The SQL files in sql/ are the schema definition's own: a change to the tables, the first rows
// or the first administrator fails here until the files are written again with
// "build/src/lineacor-server-setup --sql-files sql".
TEST(ShippedScripts, areWhatTheSchemaDefinitionWrites)
{
    const auto hashInFile = [](const QString &fileName) {
        return storedPasswordIn(shippedText(fileName));
    };
    const std::vector<TShippedScript> scripts = shippedScripts(hashInFile);
    ASSERT_EQ(scripts.size(), 3u);
    for (const TShippedScript &script : scripts) {
        SCOPED_TRACE(script.fileName.toStdString());
        const QString shipped = shippedText(script.fileName);
        ASSERT_FALSE(shipped.isEmpty()) << "missing: sql/" << script.fileName.toStdString();
        EXPECT_TRUE(shipped == script.text)
            << "sql/" << script.fileName.toStdString()
            << " differs from the schema definition; write it again with "
               "build/src/lineacor-server-setup --sql-files sql";
        // The first administrator (pedigree database only) has the hashed default password.
        const QString hash = storedPasswordIn(shipped);
        if (script.fileName == QLatin1String("mariadb-user.sql")) {
            EXPECT_TRUE(hash.isEmpty());
            EXPECT_FALSE(shipped.contains(QStringLiteral("INSERT INTO `Users`")));
            continue;
        }
        // The version row, at the version new databases are made at.
        EXPECT_TRUE(shipped.contains(QStringLiteral("DatabaseInformation")));
        EXPECT_TRUE(shipped.contains(QLatin1Char('\'') + QLatin1String(kNewDatabaseVersion)
                                     + QLatin1Char('\'')));
        EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("tinkerel"), hash));
        EXPECT_FALSE(shipped.contains(QStringLiteral("tinkerel")));
        EXPECT_EQ(shipped.count(QStringLiteral("'admin'")), 1);
    }
}
