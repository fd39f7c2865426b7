#pragma once

#include "database/uDataLookUp.h"
#include "foundation/uEnumerations.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class TPedigreeDataModule;
class TSymbol;

/**
 * The kind of family-history document being read, taken from its method code's display name.
 * It decides how dates are read and, in the HL7 reader, whether relatives are linked by their
 * relationship codes.
 */
enum eDOMType : int {
    domSurgeonGeneral = 0, // the display name contains "Surgeon General"
    dom299 = 1,            // the display name is exactly "299"
    domOther = 2,          // any other display name; also before the file says
};

/**
 * The match forms as the conversions reach them: an imported name the mapping table does not
 * know yet is put to the user, who matches it to a reference row or makes a new one; the form
 * records the mapping itself. The sources' forms put the real forms in place while the library
 * is open (`TScopedInstance<IImportMatchForms>`); tests put their own.
 *
 * A database error that closed a form is thrown again (TDatabaseError) once the form is gone.
 * The texts a match cut to the widths their columns keep join `textsCut`, one line of the check
 * before storing each (importmatch::TMatched).
 */
class IImportMatchForms
{
public:
    virtual ~IImportMatchForms();
    /** The id of the ethnicity matched or made; -1 when the user cancelled. */
    virtual int matchEthnicity(TPedigreeDataModule &module,
                               const QString &code,
                               const QString &codeSystemName,
                               const QString &displayName,
                               QStringList &textsCut) = 0;
    /** The name of the diagnosis matched or made; nothing when the user cancelled. */
    virtual std::optional<QString> matchDiagnosis(TPedigreeDataModule &module,
                                                  const QString &code,
                                                  const QString &codeSystemName,
                                                  const QString &displayName,
                                                  const QString &age,
                                                  QStringList &textsCut) = 0;
};

/**
 * The installed match forms, else a stand-in that asks nobody: no ethnicity (-1) and no
 * diagnosis, as a cancelled form gives.
 */
IImportMatchForms &importMatchForms();

/**
 * Turns the coded values of one family-history file into the values of an individual. One
 * object serves one reading: it holds the document's kind and the mappings of the pedigree
 * database (table `DataLookUp`) read for it, so two readings never share either.
 *
 * Ethnicities and diagnoses are mapped through the table; a name it does not know is put to
 * the user in a match form, which records the mapping, so each imported text is asked about
 * once per database. Database errors are thrown as TDatabaseError.
 */
class TFHInput
{
public:
    /** Over the pedigree database of `module` (not owned; it must outlive the object). */
    explicit TFHInput(TPedigreeDataModule &module);

    /** "F" or "248152002" female, "M" or "248153007" male (exact), anything else unknown. */
    static eSexes assignSex(const QString &v);
    /**
     * The date as a partial date writes it, in the order the program reads dates in; empty
     * for an empty or unreadable text. A Surgeon General document gives its dates in the order
     * `dateType`; other kinds give compact digits (year, month, day: "19650412", "196504",
     * "1965"; anything after the eighth character is left out). The process-wide date format is
     * the same afterwards.
     */
    QString ExtractDate(const QString &s, eDateTypes dateType) const;
    /**
     * Splits a formatted name at its last blank: the last name after it (at most 50
     * characters), the first name before it. Without a blank the whole text is the last name.
     */
    static void ExtractNames(const QString &s, TSymbol &ind);
    /**
     * The individual's ethnicity from the ethnic group's display name: -1 for an empty name,
     * else the mapped ethnicity (the name compared without regard to case), else the one the
     * match form gives.
     */
    void ExtractEthnicity(const QString &code,
                          const QString &codeSystemName,
                          const QString &displayName,
                          TSymbol &ind);
    /**
     * Gives the individual the diagnosis of the display name, mapped or matched in the form,
     * with the age text's age code as its first age; the disease key takes the diagnosis when
     * it lacks it. Nothing for an empty name or a cancelled form.
     */
    void ExtractDiagnosis(const QString &code,
                          const QString &codeSystemName,
                          const QString &displayName,
                          const QString &age,
                          TSymbol &ind);
    /** The document's kind from its method code's display name (see eDOMType). */
    void setDOMType(const QString &Value);
    eDOMType DOMType() const { return fDOMType; }
    /** The age code of "l-h", or of "l+" when h is 0 (60-69, 60+). */
    static int extractEstimatedAge(int l, int h);

    /** Reads the mappings of both reference tables, in place of any read before. */
    void openLookUp();
    /**
     * The texts the match forms of this reading cut to their columns, one line of the check
     * before storing each (sources::addMatchCuts tells them with the family's).
     */
    const QStringList &textsCut() const { return fTextsCut; }

private:
    TPedigreeDataModule &fModule;
    eDOMType fDOMType = domOther;
    QStringList fTextsCut;
    TDataLookUp fEthnicities;
    TDataLookUp fDiagnoses;
};

/** Values of the program written in the forms of family-history files. */
class TFHOutput
{
public:
    /**
     * "%4d%2d%2d%2d%2d" of year, month, day, hour and minute: each field padded with blanks
     * to its width, so 3 May 2013 09:07 gives "2013 5 3 9 7" (a blank before each single
     * digit).
     */
    static QString formatDate(const QDateTime &Date);
};
