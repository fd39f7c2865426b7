#include "../TReadsInsideCheckPoint.h"
#include "../TWritesBesideCheckPoint.h"
#include "TWindowOnServer.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "foundation/uRegistration.h"
#include "foundation/uScopedInstance.h"
#include "model/uGedcomHooks.h"
#include "sources/uGedcomWriter.h"

#include <gtest/gtest.h>

// The writes beside a check-point on the loopback server: refused before a row changes, the
// action log kept apart, as on the embedded database; and what only reads the family is made
// inside it.

namespace {

class WritesBesideCheckPointMariaDb : public ::testing::Test, public TWindowOnServer
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startOnServer(QStringLiteral("lineacor_beside_checkpoint")));
        besidecheckpoint::logOnAsAdministeringEditor();
        ASSERT_NO_FATAL_FAILURE(openFamilyTen());
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        UserDetails().fillFromLogOn(TUserRow{});
        endOnServer();
        scriptedPresenter().reset();
    }

    TUserTableHooks fHooks = userTableHooksOfTheDatabase();
    TRegistration<TUserTableHooks> fHooksInPlace{QStringLiteral("user table hooks"), fHooks};
};

} // namespace

TEST_F(WritesBesideCheckPointMariaDb, EveryWriteButTheFamilysOwnIsRefusedAndTheLogIsKeptApart)
{
    besidecheckpoint::expectWritesBesideRefusedAndTheLogKept(
        *fModule,
        static_cast<TPedigreeDBSource &>(*fSources.front()),
        fWindow->PedigreeObject().Pedigree());
}

TEST_F(WritesBesideCheckPointMariaDb,
       ReportsPrintsPicturesExportsAndARiskCalculationAreMadeInsideIt)
{
    // The sources' writer, which the open library puts in place.
    TGedcomWriter gedcomWriter{&gedcom::exportToGedcom};
    const TScopedInstance<TGedcomWriter> gedcomWriterInPlace(gedcomWriter);
    readsinside::expectReadsMadeInsideACheckPoint(
        *fWindow, static_cast<TPedigreeDBSource &>(*fSources.front()));
}
