#pragma once

#include "database/interfaces.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TFHInput;
class TPedigreeDataModule;
class TPedigreeDBSource;

namespace xmlframe {
class TElement;
}

/** Where a reading of a family file stores what it read. */
struct TXMLStore
{
    /** The mapping table and the reference lists the match forms write. */
    TPedigreeDataModule *module = nullptr;
    /** The pedigree database's source: the family's row, then the family. */
    TPedigreeDBSource *database = nullptr;
};

/** One kind of family-history XML file read into a new stored family. */
class IXMLFamilyReader
{
public:
    virtual ~IXMLFamilyReader();
    /**
     * Reads the file (empty: none was chosen) into `pedigree` and stores it. 0 when the family
     * was read and stored; -2 when nothing was, the reason told unless the user chose so.
     */
    virtual int readFamily(const QString &fileName, TPedigree &pedigree, const TXMLStore &store) = 0;
};

/**
 * The reading frame every reader of a family-history XML file follows: the file (missing: -2
 * and nothing said; over 64 MB, or no XML document of a family history: told, -2), the
 * number asked for (Cancel leaves it empty), the family's row, then the reader's own steps
 * with the mappings of the pedigree database open, and the whole family saved.
 *
 * The row and the family are written in one transaction: whatever fails after the number was
 * asked for (a number the database refuses, a value the reader cannot convert, a database
 * error) leaves nothing stored, and nothing in memory keeps the ids of rows rolled back.
 *
 * The document is parsed as xmlframe::parseFamilyHistory parses it: no DTD and no outside
 * entity is fetched.
 */
class TXMLFamilyReader : public IXMLFamilyReader
{
public:
    /**
     * After a family was stored, the reader's warnings are shown (under its prompt title), then
     * one message tells what the check before storing mended (sources::checkBeforeStoring).
     * A document that is only its root holds no individuals: refused, nothing asked or stored.
     */
    int readFamily(const QString &fileName, TPedigree &pedigree, const TXMLStore &store) final;

protected:
    /** A warning shown once the family is stored; nothing is shown when the reading fails. */
    void warnAfterImport(const QString &instruction, const QString &content);

    /** The title of the number's prompt ("HL7 Family input"). */
    virtual QString promptTitle() const = 0;
    /** The number the prompt offers, from the document. */
    virtual QString suggestedNumber(const xmlframe::TElement &familyHistory) const = 0;
    /**
     * The reader's own steps over the root element `FamilyHistory`: the document's kind
     * (`input.setDOMType`), the family's creation date, the individuals appended (the proband
     * first), their parents linked. A value it cannot convert is thrown as a std::exception;
     * its text is shown.
     */
    virtual void readIndividuals(const xmlframe::TElement &familyHistory,
                                 TPedigree &pedigree,
                                 TFHInput &input) = 0;

private:
    struct TWarning
    {
        QString instruction;
        QString content;
    };
    std::vector<TWarning> fWarnings;
};

/**
 * Families from family-history XML files: 101 a Surgeon General family history file, 111 an
 * HL7 family file and 161 a BayesMendel family file (one reader for both, only the dialog
 * differs); 121 offers a generic XML file and reads nothing. The source shows the open-file
 * dialog and hands the chosen file to the reader of its kind, which stores the family in the
 * pedigree database. A user who may only read is refused before the dialog.
 */
class TXMLSource : public TPedigreeSources
{
public:
    /** The pedigree database source of the moment; null while there is none. */
    using TDatabaseSource = std::function<TPedigreeDBSource *()>;
    /** The reader of an input-type code (101, 111, 161); null: the program's own. */
    using TReaderMaker = std::function<std::unique_ptr<IXMLFamilyReader>(int inputType)>;

    TXMLSource(QObject *owner,
               TPedigreeDataModule *module,
               TDatabaseSource database,
               TReaderMaker readers = {});

    /**
     * 0 when a family was read and stored; -2 when nothing was (no file chosen, the file
     * missing, the number refused, the reading failed, code 121, any other code, a user who
     * may only read). `addPedInfo`, `checkDBPed` and `appending` are not used.
     */
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    /** The source only imports: nothing is written, and the answer is false. */
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    /** 101, 111, 121 and 161. */
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;

    /** The input-type code of the last load. */
    int inputRunType = 0;
    /** The file chosen in the last load; empty when none. */
    QString XMLFileName;

private:
    TPedigreeDataModule *fModule;
    TDatabaseSource fDatabase;
    TReaderMaker fReaders;
};
