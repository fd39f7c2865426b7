#pragma once

#include "../TWindowFixture.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uBaseClasses.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

/**
 * The pedigree window on a database of the loopback server made from the fixture, reading and
 * storing through the window's own pedigree source, as an installation on that server does.
 */
class TWindowOnServer
{
protected:
    /** Makes the database `name`, opens the module and the source on it, and a window. */
    void startOnServer(const QString &name)
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, name));
        fInstallation.emplace(fServer);
        ASSERT_TRUE(fInstallation->ready());
        ASSERT_TRUE(fLibrary.isValid());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        auto source = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(source->checkPedigreeConnection(false));
        fWriter = std::make_unique<TPedigreeDBWriter>(*source);
        fWriterInPlace.emplace(*fWriter);
        fSources.push_back(std::move(source));
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
    }
    /** The family "10" read into the window, as opening it does. */
    void openFamilyTen()
    {
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fWindow->PedigreeObject().loadPedigree(
                      QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
    }
    /** Closes the window, the source and the module, in that order. */
    void endOnServer()
    {
        if (fWindow)
            fWindow->PedigreeObject().FreeObjects();
        fWindow.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        fSources.clear();
        fModule.reset();
        fInstallation.reset();
    }

    TMariaDbServer fServer;
    std::optional<TMariaDbInstallation> fInstallation;
    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    TFreshInstance<TIndRelsList> fRels;
    QObject fOwner;
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigreeObject::TSourceList fSources;
    std::unique_ptr<TPedigreeForm> fWindow;
};
