// Writes the outside databases of the tests for trying the program by hand, and prints the
// entry the connections file takes for them:
//   makeFixtureDatabases rezuz FOLDER    the Rezuz pair ("smsData.mdb", "smsRef.mdb", family 52)
//   makeFixtureDatabases orvane3 FILE    the earlier program's version-3 database (families
//                                        "V3-1" and "V3-2" with their user fields)
//   makeFixtureDatabases vazera FOLDER   the VAZERA database ("vazera.mdb", patients 1001 to
//                                        1004, file numbers "F-77" and "F-88")
#include "TOrvane3Fixture.h"
#include "TRezuzFixture.h"
#include "TVAZERAFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

int makeRezuzPair(const QString &folder, QTextStream &out, QTextStream &err)
{
    for (const char *file : {"smsData.mdb", "smsRef.mdb"})
        if (QFileInfo::exists(QDir(folder).filePath(QLatin1String(file)))) {
            err << file << " is there already in " << folder << "\n";
            return 1;
        }
    if (!QDir().mkpath(folder)) {
        err << "cannot make " << folder << "\n";
        return 1;
    }
    QString error;
    const QString data = rezuzfixture::makeSQLitePair(folder, rezuzfixture::TShape{}, &error);
    if (data.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    out << "SMSData\n" << rezuzfixture::jetConnection(data) << "\n";
    return 0;
}

int makeOrvane3File(const QString &file, QTextStream &out, QTextStream &err)
{
    if (QFileInfo::exists(file)) {
        err << file << " is there already\n";
        return 1;
    }
    QString error;
    if (!orvane3fixture::makeSQLiteFile(file, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Orvane3DB\n" << orvane3fixture::jetConnection(file) << "\n";
    return 0;
}

int makeVAZERAFile(const QString &folder, QTextStream &out, QTextStream &err)
{
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("vazera.mdb")))) {
        err << "vazera.mdb is there already in " << folder << "\n";
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        err << "cannot make " << folder << "\n";
        return 1;
    }
    QString error;
    const QString file = vazerafixture::makeSQLiteDatabase(folder, &error);
    if (file.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    out << "VAZERADB\n" << vazerafixture::jetConnection(file) << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("rezuz"))
        return makeRezuzPair(QDir(arguments[2]).absolutePath(), out, err);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("orvane3"))
        return makeOrvane3File(QFileInfo(arguments[2]).absoluteFilePath(), out, err);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("vazera"))
        return makeVAZERAFile(QDir(arguments[2]).absolutePath(), out, err);
    err << "usage: makeFixtureDatabases rezuz FOLDER | orvane3 FILE | vazera FOLDER\n";
    return 2;
}
