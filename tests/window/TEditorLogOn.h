#pragma once

#include "admin/uUserDetails.h"

/**
 * Someone who may write pedigrees is logged on for as long as this lives, nobody afterwards:
 * a family is read-only to a user without the editor's right.
 */
class TEditorLogOn
{
public:
    TEditorLogOn()
    {
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(editor);
    }
    ~TEditorLogOn() { UserDetails().fillFromLogOn(TUserRow{}); }
    TEditorLogOn(const TEditorLogOn &) = delete;
    TEditorLogOn &operator=(const TEditorLogOn &) = delete;
};
