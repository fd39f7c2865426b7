#pragma once

// What the benchmarks of the sources of families from outside share: the database they store
// into (dbbench::runInTemporaryRoot), a presenter that answers every question of a load
// without a person, and the settings files of the user.

#include "foundation/uPresenter.h"

#include <QString>

#include <cstdint>

class TPedigree;
class TPedigreeDataModule;

namespace sourcesbench {

/** The data module of the database the benchmarks store into, while they run. */
extern TPedigreeDataModule *gModule;

/**
 * Fills an empty pedigree with a seeded family for the GEDCOM cases (cousin marriages, twins,
 * dates, ages, two diagnoses on average from a key of eight cancers, tests), after starting
 * the disease key afresh with those diseases.
 */
void fillGedcomFamily(TPedigree &pedigree, int persons, std::uint32_t seed);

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
