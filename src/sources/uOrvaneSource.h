#pragma once

#include "database/interfaces.h"
#include "sources/uOrvaneProgram.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class TPedigreeDBSource;

/**
 * Families from files: GEDCOM files of the program's own dialect, plain or enciphered (".ebl"),
 * and the family files (".fam") of the earlier pedigree program, which that program converts to
 * GEDCOM when it is told to through its window. A family read is stored in the pedigree
 * database (the row, individuals, diagnoses, markers and typings in one transaction), or
 * appended to the family in the window through the source's two append actions.
 *
 * Codes: 417 the GEDCOM file addPedInfo + number + ".GED"; 421 the GEDCOM file addPedInfo (the
 * launcher's "/G", result 1); 458 a GEDCOM file chosen; 425 the family file addPedInfo + number
 * + ".fam"; 419 the same as one family of a batch (log lines, no questions); 439 every family
 * file of the folder addPedInfo converted beside itself (result -2). The append action for
 * family files uses 459, a family file chosen.
 */
class TOrvaneSource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;

    TOrvaneSource(QObject *owner,
                  TDatabaseSource database,
                  orvane::TWaitDialog waitDialog = {},
                  orvane::TOrvaneProgram::TTiming timing = {});
    ~TOrvaneSource() override;

    /**
     * 0 when the family was read and stored (1 for 421); -1 when the file is missing, could not
     * be deciphered or stored, or the earlier program gave no file (a message shown, or a line
     * of the batch log); -2 when cancelled, when the user may only read, when the file holds no
     * family this reader can take (told; nothing stored), and after a folder was handed over.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** Reads nothing back into a file: false. */
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    /** 417, 419, 421, 425, 439 and 458. */
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;
    /**
     * "Append from .fam FILE" and "Append from GEDCOM", for the family given, which becomes the
     * base pedigree they append to. The actions belong to the source's owner.
     */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;

    /** The family of a chosen family file (459) or GEDCOM file (458) appended to the base. */
    void AppendFamClick();
    void AppendGEDCOMClick();

    /** Whether the last file read was deciphered from ".ebl". */
    bool fileEncrypted() const { return fFileEncrypted; }

private:
    class TRead;
    void appendFrom(int inputType);
    int readGedcomFile(const QString &fileName, TPedigree &pedigree, bool batch);
    TPedigreeDBSource *database() const;

    TDatabaseSource fDatabase;
    orvane::TOrvaneProgram fProgram;
    bool fAppending = false;
    bool fFileEncrypted = false;
    // The append actions made for the last menu, owned by the owner form.
    std::vector<QPointer<QAction>> fActions;
};
