#pragma once

// What a source that stores families needs around it in a test over a new installation: the
// user's three settings files in the test's folder, and the pedigree writer with the
// database's disease table, each in place while this object lives.

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"

#include <QTemporaryDir>

class TSourceStoreInPlace
{
public:
    TSourceStoreInPlace(const QTemporaryDir &folder,
                        TPedigreeDBSource &database,
                        TPedigreeDataModule &module)
        : files(folder.filePath(QStringLiteral("VantiroIniFile.ini")),
                folder.filePath(QStringLiteral("UserVantiroIniFile.ini")),
                folder.filePath(QStringLiteral("GlobalVantiroIniFile.ini")))
        , fFilesInPlace(files)
        , fWriter(database)
        , fWriterInPlace(fWriter)
    {
        Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    }
    ~TSourceStoreInPlace() { Manifestations().setDiseaseTable(nullptr); }
    TSourceStoreInPlace(const TSourceStoreInPlace &) = delete;
    TSourceStoreInPlace &operator=(const TSourceStoreInPlace &) = delete;

    TSettingsFiles files;

private:
    TScopedInstance<TSettingsFiles> fFilesInPlace;
    TPedigreeDBWriter fWriter;
    TScopedInstance<IPedigreeWriter> fWriterInPlace;
};
