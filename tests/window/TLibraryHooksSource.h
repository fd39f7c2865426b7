#pragma once

// The pedigree source over the fixture database with the library's hooks installed for a plain
// window: the window's forms object answers what the source asks of later units.

#include "../database/TSQLiteSource.h"
#include "window/forms/uLibraryHooks.h"

#include <QWidget>

class TLibraryHooksSource : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        installLibraryHooks(&fWindow);
    }
    void TearDown() override
    {
        removeLibraryHooks();
        TSQLiteSourceTest::TearDown();
    }

    QWidget fWindow;
};
