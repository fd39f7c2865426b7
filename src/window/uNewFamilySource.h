#pragma once

#include "database/interfaces.h"

#include <functional>

class TPedigreeDBSource;

/**
 * Where a new family starts (input types 201 and 214): it asks for the family's number, with
 * the next free number of the pedigree database as the proposal when the settings say so, and
 * for its name, and stores the new, empty family in the pedigree database, locked by its
 * creator. The pedigree window then shows it, and the first click makes its first individual.
 * The template and the questionnaire forms of a new family are not offered yet.
 */
class TNewFamilySource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;

    TNewFamilySource(QObject *owner, TDatabaseSource database);

    /**
     * 0 when the new family is stored; -2 when the user cancelled, gave no number or the family
     * could not be stored; -1 without the pedigree database.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool actionsVersionNumber(int num) override;

private:
    TDatabaseSource fDatabase;
};
