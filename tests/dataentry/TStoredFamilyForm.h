#pragma once

// The data form over the fixture couple read from the pedigree database (family 10): the
// database's own writer in place, the husband (10011) and the wife (10012), and a form that
// edits them.

#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDBWriter.h"
#include "dataentry/forms/uIndDataForm.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

class TStoredFamilyForm : public TSQLiteSourceTest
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
        fHusband = fPedigree.getSymbol(0);
        // The wife: her stored row has no date of death, which closing would turn into a state.
        fWife = fPedigree.getSymbol(1);
        ASSERT_EQ(fHusband->getDBID(PedigreeDB), QStringLiteral("10011"));
        ASSERT_EQ(fWife->getDBID(PedigreeDB), QStringLiteral("10012"));
        fForm.emplace(&fOwner);
        fForm->basePedigree = &fPedigree;
    }
    void TearDown() override
    {
        fRecording.reset();
        fForm.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }

    /** The columns an update statement sets, in its order, in lower case. */
    static QStringList setColumns(const QString &sql)
    {
        QStringList columns;
        static const QRegularExpression assignment(QStringLiteral("(\\w+)\\s*="));
        const qsizetype where = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
        const qsizetype set = sql.indexOf(QLatin1String(" SET "), 0, Qt::CaseInsensitive) + 5;
        auto match = assignment.globalMatch(sql.mid(set, where - set));
        while (match.hasNext())
            columns << match.next().captured(1).toLower();
        return columns;
    }

    std::optional<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigree fPedigree;
    TSymbol *fHusband = nullptr;
    TSymbol *fWife = nullptr;
    QWidget fOwner;
    std::optional<TIndDataForm> fForm;
};
