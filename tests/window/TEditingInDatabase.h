#pragma once

// The controller's family read from a fixture database through the pedigree source, with the
// database writer in place: edits made in a test reach the stored rows.

#include "../database/TSQLiteSource.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class EditingInDatabase : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
        fWriter = std::make_unique<TPedigreeDBWriter>(*fSource);
        fWriterInPlace.emplace(*fWriter);
    }
    void TearDown() override
    {
        fWriterInPlace.reset();
        fObject.FreeObjects();
        fWriter.reset();
        fSources.clear();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }
    /** The stored family of that number read into the controller's family. */
    void loadFamily(const char *number)
    {
        fSources.push_back(std::move(fSource));
        QString info = QString::fromLatin1(number);
        bool boxSet = false;
        ASSERT_EQ(fObject.loadPedigree(QString(), -1, 601, info, QString(), fSources, 0, boxSet),
                  0);
        ASSERT_GE(fObject.Pedigree().numSymbols(), 1);
    }
    /** The individual's stored value of the column. */
    QVariant column(const char *name, const TSymbol &symbol)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Individuals WHERE InternalIndividualID=%2")
                          .arg(QString::fromLatin1(name), symbol.getDBID(PedigreeDB)));
    }

    TFreshInstance<TIndRelsList> fRels;
    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigreeObject::TSourceList fSources;
    TPedigreeObject fObject;
};

/** The pedigree window on the stored family "10", read through the pedigree source. */
class FormEditingInDatabase : public EditingInDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditingInDatabase::SetUp());
        ASSERT_TRUE(fLibrary.isValid());
        beforeOpening();
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        fSources.push_back(std::move(fSource));
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(window().loadPedigree(QString(), -1, 601, info, QString(), fSources, 0, boxSet),
                  0);
    }
    void TearDown() override
    {
        if (fWindow)
            window().FreeObjects();
        fWindow.reset();
        EditingInDatabase::TearDown();
    }
    /** What a fixture does before the family is read: by default the editor stays logged on. */
    virtual void beforeOpening() {}
    TPedigreeObject &window() { return fWindow->PedigreeObject(); }
    /** The texts the window paints, in the order it paints them. */
    QStringList paintedTexts()
    {
        TRecordingCanvas canvas;
        fWindow->DisplayBoxPaint(canvas);
        QStringList texts;
        for (const TCanvasRecord &record : canvas.records())
            if (record.op == TCanvasOp::TextOut)
                texts << record.text;
        return texts;
    }
    int indexOfID(const char *id)
    {
        TPedigree &pedigree = window().Pedigree();
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            if (pedigree.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    std::unique_ptr<TPedigreeForm> fWindow;
};
