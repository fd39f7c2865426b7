#pragma once

#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

/**
 * The global settings file of the common data folder, as an administrator's installation leaves
 * it, with the open route's switch set while this lives; the file goes again afterwards.
 */
class TOpenRouteSwitch
{
public:
    explicit TOpenRouteSwitch(const char *value = "True")
        : fFile(TSettingsFiles::globalSettingsFileName(false, QString()))
    {
        QDir().mkpath(QFileInfo(fFile).absolutePath());
        TMemIniFile global(fFile);
        global.WriteString(QStringLiteral("Log-on"),
                           QStringLiteral("Allow open without password"),
                           QString::fromLatin1(value));
        EXPECT_TRUE(global.UpdateFile()) << global.errorString().toStdString();
    }
    ~TOpenRouteSwitch() { QFile::remove(fFile); }
    TOpenRouteSwitch(const TOpenRouteSwitch &) = delete;
    TOpenRouteSwitch &operator=(const TOpenRouteSwitch &) = delete;

private:
    QString fFile;
};

