#pragma once

#include "database/uDatabaseSchema.h"

#include <QString>

/**
 * Makes a new embedded database file with every table, index and seed row.
 * An existing file is never touched: false with the reason in `error`. A file
 * that could not be made whole is removed again.
 */
bool createEmbeddedDatabase(const QString &file,
                            eSchemaDatabase database,
                            QString *error = nullptr);

/**
 * The first start of an installation, once the default connections have just
 * been made: creates the pedigree database and the user database files named
 * by the default connections ("PedigreeDatabase.mdb", "userPedigreeData.mdb")
 * when they do not exist yet; a new pedigree database gets the first administrator, with the
 * hash of the default password. False with the reason in `error` when one could
 * not be made.
 */
bool createNewInstallation(const QString &pedigreeFile,
                           const QString &userFile,
                           QString *error = nullptr);

/**
 * The same for the connection strings of the default connections ("PedigreeDB"
 * and "UserDB"), called right after they were made: each string that names an
 * embedded file gets its database; a string naming a server makes nothing.
 */
bool createNewInstallationFor(const QString &pedigreeConnection,
                              const QString &userConnection,
                              QString *error = nullptr);
