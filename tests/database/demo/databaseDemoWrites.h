#pragma once

#include <QString>
#include <QTextStream>

class TPedigreeDataModule;

/** The options of the writing subcommands. */
struct TWriteOptions
{
    bool dayFirst = false; // roundtrip: day-first dates and a decimal comma in the process
    bool readOnly = false; // updates: as a user who may only read
    bool noFile = false;   // snapshot: without the snapshot file
    bool verify = false;   // sql: erase the family, run the statements and load it again
    QString number;        // sql: the family to collect (default "10")
    QString outFile;       // sql: where the statements go
};

/** Whether the word names a writing subcommand. */
bool isWriteCommand(const QString &command);
/** Runs the subcommand on the open pedigree database; the program's exit code. */
int runWriteCommand(const QString &command,
                    TPedigreeDataModule &module,
                    const TWriteOptions &options,
                    QTextStream &out);
