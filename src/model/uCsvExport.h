#pragma once

#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPedigree;

/**
 * The CSV field-selection form as the export reaches it: the user ticks the fields; on OK the
 * form fills `output` with the table's lines and answers true, otherwise it answers false and
 * leaves the list untouched. The pedigree window provides the form.
 */
class ICsvOutputForm
{
public:
    virtual ~ICsvOutputForm();
    virtual bool Execute(QStringList &output, TPedigree &pedigree) = 0;
};

/**
 * What makes the form (`make`): the open library puts one in place
 * (`TScopedInstance<TCsvOutputFormMaker>`) on its databases.
 */
struct TCsvOutputFormMaker
{
    std::function<std::unique_ptr<ICsvOutputForm>()> make;
};

/** A new form from the maker in place, or nullptr while none can be made. */
std::unique_ptr<ICsvOutputForm> makeCsvOutputForm();

/**
 * Saves the lines as 8-bit text (Windows-1252; a character it cannot hold becomes "?"), each
 * line followed by CR LF. An existing file is replaced only once the new one is complete. On
 * failure the answer is false and `error` says why.
 */
bool saveLinesAsText(const QString &fileName, const QStringList &lines, QString *error = nullptr);
