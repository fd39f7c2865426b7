#pragma once

// The individual data form on the fixture family 601 read from the pedigree database, with the
// database writer in place: the ground of the form's tests that read back what reached the
// database.

#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDBWriter.h"
#include "dataentry/forms/uIndDataForm.h"
#include "model/uPedigree.h"

#include <optional>

class TStoredFamilyFormTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        scriptedPresenter().reset();
        fWriter.emplace(*fSource);
        fWriterInPlace.emplace(*fWriter);
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, fPedigree, info, TCheckDBPedigree(), boxSet, false), 0);
        fForm.emplace(&fOwner);
        fForm->basePedigree = &fPedigree;
    }
    void TearDown() override
    {
        setStatementRecorder({});
        fForm.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }

    std::optional<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigree fPedigree;
    QWidget fOwner;
    std::optional<TIndDataForm> fForm;
};
