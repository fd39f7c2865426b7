#pragma once

// The pedigree source over the fixture database with the library's hooks installed for a plain
// window: the window's forms object answers what the source asks of later units.

#include "../database/TSQLiteSource.h"
#include "window/forms/uLibraryHooks.h"

#include <QWidget>

#include <optional>

class TLibraryHooksSource : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fHooks.emplace(&fWindow);
    }
    void TearDown() override
    {
        fHooks.reset();
        TSQLiteSourceTest::TearDown();
    }

    QWidget fWindow;
    std::optional<TLibraryHooks> fHooks;
};
