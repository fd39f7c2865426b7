#pragma once

#include <memory>

class TMemIniFile;

/**
 * The current user's rules that turn user-data fields into symbol marks and abbreviations. The
 * pedigree window makes it when it is created and frees it when it is destroyed. It holds no
 * rules yet: reading keeps nothing, and writing leaves the stored rules as they are.
 */
class TSymFields
{
public:
    /** Adds the rules stored in the user settings file. */
    void loadStrings(TMemIniFile &ini);
    /** Puts the rules back into the user settings file (the caller writes the file). */
    void saveStrings(TMemIniFile &ini);
};

/** The user's rules while the pedigree window exists; null otherwise. */
TSymFields *symFields();
/** Replaces the rules object (null frees it). */
void setSymFields(std::unique_ptr<TSymFields> fields);
