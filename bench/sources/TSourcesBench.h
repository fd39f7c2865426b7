#pragma once

// What the benchmarks of the sources of families from outside share: the database they store
// into (dbbench::runInTemporaryRoot), a presenter that answers every question of a load
// without a person, and the settings files of the user.

#include "foundation/uPresenter.h"

#include <QString>

#include <benchmark/benchmark.h>

class TPedigreeDataModule;
class TPedigreeDBSource;
class TPedigreeSources;

namespace sourcesbench {

/** The data module of the database the benchmarks store into, while they run. */
extern TPedigreeDataModule *gModule;

/**
 * Times whole loads through the source, one new family a round (its number set to `number`
 * first), every row stored; each stored family's lock is cleared outside the timing. The
 * counter "individuals" gives the family's size.
 */
void timeStoredLoads(benchmark::State &state,
                     TPedigreeSources &source,
                     TPedigreeDBSource &database,
                     int inputType,
                     const QString &number = QString());

/** Answers messages with OK and each number question with a new number "BENCH-n". */
class TAnsweringPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrOk; }
    std::optional<QString> input(const TInputRequest &) override
    {
        return QStringLiteral("BENCH-%1").arg(++fNumbers);
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }

private:
    int fNumbers = 0;
};

} // namespace sourcesbench
