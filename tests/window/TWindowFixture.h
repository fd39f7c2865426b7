#pragma once

#include "TScriptedPresenter.h"
#include "database/uQZAddons.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

/** While it lives the window finds no printer; the probe before it comes back after. */
class TNoPrinter
{
public:
    TNoPrinter()
        : fNoPrinter([] { return false; })
    {}
    TNoPrinter(const TNoPrinter &) = delete;
    TNoPrinter &operator=(const TNoPrinter &) = delete;

private:
    TFreshInstance<TPedigreeForm::TPrinterProbe> fNoPrinter;
};

/**
 * While it lives the library stands in a temporary folder, the built add-ons library linked in
 * beside it as an installation has it (`withAddOns` false: a folder without it); the folder
 * before comes back after.
 */
class TTemporaryLibrary
{
public:
    explicit TTemporaryLibrary(bool withAddOns = true)
        : fFormer(folders::libraryFolder())
    {
        if (!fFolder.isValid())
            return;
        folders::setLibraryFolder(fFolder.path());
        if (withAddOns)
            fValid = QFile::link(QStringLiteral(LINEACOR_QZADDONS_FILE),
                                 fFolder.filePath(TQZAddons::kFileName));
    }
    ~TTemporaryLibrary() { folders::setLibraryFolder(fFormer); }
    TTemporaryLibrary(const TTemporaryLibrary &) = delete;
    TTemporaryLibrary &operator=(const TTemporaryLibrary &) = delete;

    bool isValid() const { return fFolder.isValid() && fValid; }
    /** The library's folder, with "/". */
    QString path() const { return folders::withSlash(fFolder.path()); }

private:
    QTemporaryDir fFolder;
    QString fFormer;
    bool fValid = true;
};

/**
 * What a pedigree window finds around it: a library folder of its own and no printer, both
 * put back after the test. Tests that make their windows themselves start from here.
 */
class WindowFoldersFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fLibrary.isValid()); }

    /** No settings file left by an earlier test: the next window starts as on a first run. */
    static void removeSettingsFiles()
    {
        for (const QString &file : {TSettingsFiles::userSettingsFileName(),
                                    TSettingsFiles::secondUserSettingsFileName(),
                                    TSettingsFiles::globalSettingsFileName(false, QString())})
            QFile::remove(file);
    }

    TNoPrinter fNoPrinter;
    TTemporaryLibrary fLibrary;
};

/**
 * The same with one window, made by makeForm() when the test's own settings are in place.
 * A fixture's TearDown closes the window first, puts back what it changed, then calls this
 * TearDown; the presenter starts and ends empty.
 */
class WindowFixture : public WindowFoldersFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFoldersFixture::SetUp());
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        // Answers the test scripted and nothing asked for would be lost in the reset below.
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        fForm.reset();
        WindowFoldersFixture::TearDown();
        scriptedPresenter().reset();
    }

    void makeForm() { fForm = std::make_unique<TPedigreeForm>(nullptr, false); }
    TPedigreeObject &object() { return fForm->PedigreeObject(); }
    TPedigree &pedigree() { return object().Pedigree(); }

    std::unique_ptr<TPedigreeForm> fForm;
};
