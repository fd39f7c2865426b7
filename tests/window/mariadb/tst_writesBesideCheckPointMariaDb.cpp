#include "../TWritesBesideCheckPoint.h"
#include "TWindowOnServer.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/uUserDetails.h"
#include "foundation/uRegistration.h"

#include <gtest/gtest.h>

// The writes beside a check-point on the loopback server: refused before a row changes, the
// action log kept apart, as on the embedded database.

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
