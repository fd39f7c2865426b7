#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"

#include <QTemporaryDir>

#include <memory>

/**
 * A settings object loaded as the library loads it, over data folders of its own, so the side
 * files it writes ("styles.txt" and the rest) never reach another test. The folders go with it.
 */
struct TPrivateSettings
{
    TPrivateSettings()
        : formerRoot(folders::folderRoot())
    {
        folders::setFolderRoot(root.path());
        files = std::make_unique<TSettingsFiles>();
        settings = std::make_unique<TViewAttributes>(files.get());
        settings->loadAttributes(true);
    }
    ~TPrivateSettings()
    {
        settings.reset();
        files.reset();
        folders::setFolderRoot(formerRoot);
    }
    TPrivateSettings(const TPrivateSettings &) = delete;
    TPrivateSettings &operator=(const TPrivateSettings &) = delete;

    /** The lines of "styles.txt" as stored; none without the file. */
    static QStringList storedStyles()
    {
        return readSideFileLines(TViewAttributes::stylesFileName()).value_or(QStringList());
    }

    QTemporaryDir root;
    QString formerRoot;
    std::unique_ptr<TSettingsFiles> files;
    std::unique_ptr<TViewAttributes> settings;
};
