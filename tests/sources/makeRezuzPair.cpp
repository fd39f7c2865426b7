// Writes the Rezuz pair of the tests ("smsData.mdb" and "smsRef.mdb" holding family 52) into a
// folder, for trying the program by hand, and prints the entry the connections file takes:
//   makeRezuzPair FOLDER
#include "TRezuzFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: makeRezuzPair FOLDER\n";
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    for (const char *file : {"smsData.mdb", "smsRef.mdb"})
        if (QFile::exists(QDir(folder).filePath(QLatin1String(file)))) {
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
