#pragma once

// The GEDCOM source over a fixture database of its own on the loopback MariaDB server, with the
// pedigree source and writer and the disease key in place while it lives: the ground of the
// tests that store a family file on the server.

#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "model/uManifestations.h"
#include "sources/uOrvaneSource.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class TOrvaneOnServer
{
public:
    TOrvaneOnServer() = default;
    ~TOrvaneOnServer() { Manifestations().setDiseaseTable(nullptr); }
    TOrvaneOnServer(const TOrvaneOnServer &) = delete;
    TOrvaneOnServer &operator=(const TOrvaneOnServer &) = delete;

    /** Makes the fixture database `name` and opens it; false when any step fails. */
    bool open(const QString &name)
    {
        if (!server.load() || !makeFixtureDatabase(server, name))
            return false;
        installation.emplace(server);
        if (!installation->ready())
            return false;
        module = std::make_unique<TPedigreeDataModule>();
        if (!module->openNamedConnection(module->PedigreeDBConnection,
                                         QStringLiteral("PedigreeDB")))
            return false;
        db = std::make_unique<TPedigreeDBSource>(&owner, module.get());
        dbInPlace.emplace(*db);
        writer.emplace(*db);
        writerInPlace.emplace(*writer);
        Manifestations().setDiseaseTable(&module->PedigreeDiseaseTable);
        TPedigreeDBSource *source = db.get();
        orvane = std::make_unique<TOrvaneSource>(&owner, [source] { return source; });
        return true;
    }
    QSqlDatabase database() const { return module->PedigreeDBConnection.database(); }

    // In the order they are made; each goes before what it stands on.
    TMariaDbServer server;
    std::optional<TMariaDbInstallation> installation;
    QObject owner;
    std::unique_ptr<TPedigreeDataModule> module;
    std::unique_ptr<TPedigreeDBSource> db;
    std::optional<TScopedInstance<TPedigreeDBSource>> dbInPlace;
    std::optional<TPedigreeDBWriter> writer;
    std::optional<TScopedInstance<IPedigreeWriter>> writerInPlace;
    std::unique_ptr<TOrvaneSource> orvane;
};
