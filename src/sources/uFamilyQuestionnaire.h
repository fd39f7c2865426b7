#pragma once

class TPedigree;

/**
 * The questionnaire a new family is taken with: the consultand and the counts of relatives laid
 * out as a grid, completed row by row, then drawn into the pedigree. The sources' forms put the
 * questionnaire in place while the library is open (`TScopedInstance<IFamilyQuestionnaire>`);
 * its forms are made once per library load and keep their disease tree and surnames between
 * families. Tests put their own.
 */
class IFamilyQuestionnaire
{
public:
    virtual ~IFamilyQuestionnaire();
    /**
     * Shows the questionnaire modally on `basePedigree` for the input-type code `inputRunType`.
     * 1 when the pedigree now holds the family's individuals; 2 (or 5) when the user cancelled.
     */
    virtual int showFor(TPedigree &basePedigree, int inputRunType) = 0;
};

/** The installed questionnaire, or null while none is in place. */
IFamilyQuestionnaire *familyQuestionnaire();
