#pragma once

#include "database/interfaces.h"

#include <QString>

#include <functional>

class TPedigreeDataModule;
class TPedigreeDBSource;

/**
 * Where a new family starts (input types 201 and 214, the second from the launcher's Rezuz
 * variant, whose number is typed again). The number form gives the family's number (the next
 * free number of the pedigree database when the settings say so) or a template family to copy;
 * the date the information was collected and the family's name are asked; a number that is
 * stored already is confirmed or replaced; then the family is taken with the questionnaire, or
 * stored empty for the window to show.
 *
 * The family's row and its individuals are stored in one transaction: a family that cannot be
 * stored leaves no row behind. A user who may only read is refused before the number form.
 */
class TQuestionnaireSource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;

    /** Over the data module's pedigree database (not owned; null: none, every load fails). */
    TQuestionnaireSource(QObject *owner, TPedigreeDataModule *module, TDatabaseSource database);

    /**
     * 0 when the new family is stored; 34990 when a template was chosen (`addPedInfo` then holds
     * the number, "/|\" and "Template_" with the template's name, for the window to make the
     * family from it); -2 when the user cancelled, a user who may only read was refused, or an
     * empty family could not be stored; -1 without the pedigree database, or when the family of
     * the questionnaire could not be stored. `manifestationBoxSet` becomes false.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** 201 and 214. */
    bool actionsVersionNumber(int num) override;
    /** The source keeps no connection of its own. */
    void closeConnections() override;

private:
    /**
     * Confirms the number, or asks for another while it is taken and the user will not go on
     * with it. False when the user gave no new number.
     */
    bool numberIsSettled(TPedigreeDBSource &database, TPedigree &pedigree);
    /** Stores the family's row (and with `withIndividuals` its individuals) in one transaction. */
    bool store(TPedigreeDBSource &database, TPedigree &pedigree, bool withIndividuals);

    TPedigreeDataModule *fModule;
    TDatabaseSource fDatabase;
};
