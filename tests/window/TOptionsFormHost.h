#pragma once

#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "window/forms/uOptionsForm.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

/**
 * What the settings dialog's tests share: "tester" logged on as an administrator or an editor,
 * the dialog made and shown afresh on a page, and its controls found by name. The fixture keeps
 * the user it found and puts it back.
 */
class TOptionsFormHost
{
protected:
    static void logOnAs(bool administrator)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.fullName = QStringLiteral("Tess Ter");
        row.permissions.include(administrator ? TUserDetails::kAdministrator
                                              : TUserDetails::kEditor);
        UserDetails().fillFromLogOn(row);
    }
    /** A dialog over `settings`, made and shown afresh on page `tab`. */
    TOptionsForm &showOn(TViewAttributes &settings, int tab)
    {
        fForm = std::make_unique<TOptionsForm>(settings, nullptr);
        fForm->activeTab = tab;
        fForm->FormShow();
        return *fForm;
    }
    template <typename T = QWidget> T *find(const char *name) const
    {
        T *widget = fForm->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TUserDetails fSavedUser;
    std::unique_ptr<TOptionsForm> fForm;
};
