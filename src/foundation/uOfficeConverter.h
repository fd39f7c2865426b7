#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// Office files converted from one format to another by LibreOffice, run as a program of its own
// ("soffice" or "libreoffice", found on the path) with a list of arguments, never through a
// shell: an ".xls" the workbook reader cannot read, and ".doc" and ".xls" letter templates.
namespace office {

/** The longest a conversion may take, in milliseconds; past it LibreOffice is stopped. */
constexpr int kConverterTimeLimitMs = 60000;

/**
 * The conversion time limit in force: kConverterTimeLimitMs unless a
 * `TScopedInstance<TConverterTimeLimit>` puts another in place (tests use a short one).
 */
struct TConverterTimeLimit
{
    int milliseconds = kConverterTimeLimitMs;
};
int converterTimeLimitMs();

/** LibreOffice's program on the path ("soffice", else "libreoffice"); empty without it. */
QString converterProgram();

/**
 * Conversions by LibreOffice into folders of the converter's own, which live (with the files
 * written there) as long as the converter. LibreOffice runs with a fresh profile of the
 * converter's own, so an instance the user has open neither takes the work over nor sees it,
 * and the profile's default macro security runs no macro of the file converted.
 */
class TOfficeConverter
{
public:
    /**
     * Converts the file at `path` into `format` ("xlsx", "docx", "xls", "doc", "csv"; a filter
     * may follow after ":" as LibreOffice takes it) and answers the converted file's path, in a
     * fresh folder of the converter's. Nothing, with `error` saying why (no LibreOffice, it
     * failed, it ran past the time limit and was stopped, it wrote nothing), otherwise.
     */
    std::optional<QString> convert(const QString &path, const QString &format, QString &error);

private:
    QTemporaryDir fFolder;
    int fConversions = 0;
};

} // namespace office
