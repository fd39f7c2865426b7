#pragma once

#include <QString>

/**
 * Where an external disease list is read from: the source's connection string, its table (or
 * worksheet, or CSV file), the column with the disease names and the columns with their codes
 * (empty: no code of that kind), and the name of the other coding system.
 */
struct TExtDiseaseListDefinition
{
    QString connectionString;
    QString table;
    QString nameField;
    QString omimField;
    QString icd10Field;
    QString snomedField;
    QString otherNumField;
    QString otherSysName;
};
