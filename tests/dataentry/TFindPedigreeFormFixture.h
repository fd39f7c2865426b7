#pragma once

// The find-pedigree dialog over the fixture families and the find searches' own three ("FQ1",
// "fq2", "FQ3"; see TFindFamilies.h), with settings files of its own in the test's folder, a
// fresh previous search, and the source its dialogs search.

#include "TScriptedPresenter.h"
#include "TStoredFindFamilies.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class TFindPedigreeFormTest : public TStoredFindFamilies
{
protected:
    void SetUp() override
    {
        TStoredFindFamilies::SetUp();
        if (HasFatalFailure())
            return;
        fSettings.setDateTolerance(31);
        restart();
        fSourceInPlace.emplace(*fSource);
    }
    void TearDown() override
    {
        fSourceInPlace.reset();
        fPrevious.reset();
        fFiles.reset();
        TStoredFindFamilies::TearDown();
    }

    /**
     * A new run of the program: the settings files read again from the disk and nothing kept
     * of the previous search.
     */
    void restart()
    {
        fPrevious.reset();
        fFiles.reset();
        fFiles.emplace(fDir.filePath(QStringLiteral("VantiroIniFile.ini")),
                       secondFile(),
                       fDir.filePath(QStringLiteral("GlobalVantiroIniFile.ini")));
        fPrevious.emplace();
    }
    QString secondFile() const { return fDir.filePath(QStringLiteral("UserVantiroIniFile.ini")); }
    static TMemIniFile &second() { return settingsFiles().secondUserSettings(); }

    /** A dialog made as the library makes it, after FormShow. */
    static std::unique_ptr<TFindPedigreeForm> shown()
    {
        auto form = std::make_unique<TFindPedigreeForm>();
        form->FormShow();
        return form;
    }

    template <typename T> static T *child(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    /** Types into a box: an edit, or the edit of an editable list. */
    static void type(QWidget &form, const char *name, const QString &text)
    {
        if (auto *box = form.findChild<QComboBox *>(QLatin1String(name)))
            box->setEditText(text);
        else
            child<QLineEdit>(form, name)->setText(text);
    }
    static void press(QWidget &form, const char *name)
    {
        child<QAbstractButton>(form, name)->click();
    }
    static QTableView &grid(QWidget &form) { return *child<QTableView>(form, "PedigreeGrid"); }
    static QString label(QWidget &form, const char *name)
    {
        return child<QLabel>(form, name)->text();
    }
    /** The values of a field in the order the grid lists them. */
    static QStringList listed(TFindPedigreeForm &form, const char *field)
    {
        QStringList values;
        for (int row = 0; row < form.results().rowCount(); ++row)
            values << form.results().value(row, QLatin1String(field)).toString();
        return values;
    }
    /** Types the number and searches. */
    static void findNumber(TFindPedigreeForm &form, const QString &number)
    {
        type(form, "PedNumCB", number);
        press(form, "FindBtn");
    }

    std::optional<TFreshInstance<TSettingsFiles>> fFiles;
    std::optional<TFreshInstance<TPreviousFindSearch>> fPrevious;
    /** The fixture's source as the open library's, which the dialogs search. */
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
};
