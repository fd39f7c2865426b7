#pragma once

#include "foundation/uMail.h"
#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

#include <vector>

/**
 * Stands in for the mail composer while it lives: records the program and the arguments of each
 * hand-over and answers the exit code it is given (kComposerNotStarted: no composer).
 */
class TMailStandIn
{
public:
    explicit TMailStandIn(int exitCode = 0)
        : fExitCode(exitCode)
    {
        fGiven.run = [this](const QString &program, const QStringList &arguments) {
            programs.push_back(program);
            calls.push_back(arguments);
            return fExitCode;
        };
    }
    TMailStandIn(const TMailStandIn &) = delete;
    TMailStandIn &operator=(const TMailStandIn &) = delete;

    std::vector<QString> programs;
    std::vector<QStringList> calls;

private:
    int fExitCode;
    TMailComposerGiven fGiven;
    TScopedInstance<TMailComposerGiven> fInPlace{fGiven};
};
