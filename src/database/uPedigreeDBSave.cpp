// Writers of a pedigree's own rows: symbol meanings, the user-defined symbol images, snapshots,
// the drawn objects stored with a pedigree, stored risk results, risk records, the disease key's
// anchor and the links between a pedigree and the diseases of its key.

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uTestResults.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSvgRenderer>

#include <charconv>
#include <optional>

// Writes the rows that belong to a family or its disease key, plus the shared symbol images and
// risk records, through the statement helpers of TPedigreeDBSource. A typical writer first returns
// quietly for a user who may only read or without a connection, then picks insert or update by the
// id the object carries. A new row takes its key from nextRecordID, and the object gets that key
// only after the write has gone through. Where a writer takes outList, it hands the list on so
// that statements are collected instead of run. Some writers pass a TDatabaseError on and others
// turn it into a false answer or an unchanged id, so callers have to know which kind they call.
void TPedigreeDBSource::saveSymbolMeanings(int pedigreeID,
                                           const TSymbolMeanings &symMeanings,
                                           TPedigree &pedigree,
                                           QStringList *outList)
{
    if (readOnlyUser() || !fPedigreeConnection)
        return;
    const QString insert = QStringLiteral("INSERT INTO SymbolMeanings(SymbolID, PedigreeID, "
                                          "SymbolMeaning) VALUES(:param0, :param1, :param2);");

    // Collecting statements: every mark, default or not, complete with its values.
    if (outList) {
        // The index in symMeanings is the SymbolID, here and in the comparison below, so the order
        // of the container has to match the values of eSymbolTypes. The stored rows are not read
        // on this path: the collected statements are plain inserts and include marks that still
        // have their default meaning.
        for (int i = 0; i < int(symMeanings.size()); ++i)
            writeStatement(insert, {i, pedigreeID, symMeanings[std::size_t(i)]}, outList);
        pedigree.setWasUpdated(true);
        // Returning here keeps the collecting path out of the transaction below, which is for
        // statements that run at once.
        return;
    }

    // Every change of the meanings stands or goes together.
    TWriteTransaction transaction(*this);
    // While this workstation holds the family's lock its rows go in as every write of it does,
    // with the lock found still ours. A family being created has its lock written with its row
    // in the creator's transaction: the lock held so far is another family's and not asked.
    const auto write = [&](const QString &sql, const QVariantList &values) {
        // Both ways raise TDatabaseError on failure, so the code below needs no checks of its own
        // and the commit is not reached after a failed write. The direct way has to report the
        // error itself before it throws.
        if (pedigreeID == heldLockID()) {
            writeStatement(sql, values);
            return;
        }
        QSqlQuery query(fPedigreeConnection->database());
        if (!fPedigreeConnection->execBound(query, sql, values)) {
            showDBErrors(fPedigreeConnection->connection());
            throw TDatabaseError("The symbol meanings could not be stored.");
        }
    };
    // Stored meanings by mark, read completely before the first change so that the loop compares
    // against the state at the start. Should a mark have two rows, the one read last counts. A row
    // with an unreadable SymbolID lands under -1, which the loop never asks for.
    QHash<int, QString> rows;
    {
        std::optional<QSqlQuery> stored = readStatement(
            QStringLiteral("SELECT * FROM SymbolMeanings WHERE PedigreeID=:param0;"), {pedigreeID});
        if (!stored)
            throw TDatabaseError("The symbol meanings could not be read.");
        while (stored->next())
            rows.insert(intFromField(stored->record().value(QStringLiteral("SymbolID")), -1),
                        stringFromField(stored->record().value(QStringLiteral("SymbolMeaning"))));
        // The result is released before the same connection is used for writing.
        stored->finish();
    }
    // The marks the names table holds, read once a meaning is to be added: a mark missing there
    // gets its name before its meaning, once.
    std::optional<QSet<int>> named;
    // Adds the row in SymbolNames that a new meaning refers to. The set is loaded at the first
    // call only, so a save that merely updates or deletes meanings never reads the names table.
    // Each name added is put into the set as well, which keeps it in step with the table.
    const auto ensureNamed = [&](int mark, const QString &name) {
        if (!named) {
            named.emplace();
            std::optional<QSqlQuery> names =
                readStatement(QStringLiteral("SELECT SymbolID FROM SymbolNames;"));
            if (!names)
                throw TDatabaseError("The symbol names could not be read.");
            while (names->next())
                named->insert(intFromField(names->value(0), -1));
            names->finish();
        }
        if (named->contains(mark))
            return;
        write(QStringLiteral(
                  "INSERT INTO SymbolNames (SymbolID, SymbolName) VALUES(:param0, :param1);"),
              {mark, name});
        named->insert(mark);
    };

    // Only differences from the default name are kept as rows. For a mark named "A": meaning "A"
    // with a row deletes that row, meaning "B" with a row holding "B" writes nothing, meaning "B"
    // with a row holding "C" updates it, and meaning "B" without a row inserts one.
    for (int i = 0; i < int(symMeanings.size()); ++i) {
        const QString &meaning = symMeanings[std::size_t(i)];
        const QString name = symbolTypeName(eSymbolTypes(i));
        if (rows.contains(i)) {
            if (meaning == name)
                write(QStringLiteral("DELETE FROM SymbolMeanings WHERE PedigreeID=:param0 "
                                     "AND SymbolID=:param1;"),
                      {pedigreeID, i});
            else if (meaning != rows.value(i))
                write(QStringLiteral("UPDATE SymbolMeanings SET SymbolMeaning=:param0 "
                                     "WHERE PedigreeID=:param1 AND SymbolID=:param2;"),
                      {meaning, pedigreeID, i});
            continue;
        }
        // No row already means the default name, so nothing has to be stored.
        if (meaning == name)
            continue;
        // The name goes in before the meaning that uses its SymbolID.
        ensureNamed(i, name);
        // An empty meaning gets the default name here, so a row added by this loop does not start
        // with an empty text.
        write(insert, {i, pedigreeID, meaning.isEmpty() ? name : meaning});
    }
    // Nothing counts as stored until the commit succeeds, which is why the family is marked as
    // updated only after it.
    if (!transaction.commit()) {
        showDBErrors(fPedigreeConnection->connection());
        throw TDatabaseError("The symbol meanings could not be stored.");
    }
    pedigree.setWasUpdated(true);
}

// ---- Drawn objects, symbols, snapshots and results ----

namespace {

// "INSERT INTO table (a, b, ...) VALUES(:param0, :param1, ...);"
QString insertText(const QString &table, const QStringList &columns)
{
    // The parameters are numbered by the position of their column, so the caller's value list must
    // have the same length and order as the columns. Table and column names go into the text as
    // they are and must therefore be fixed names from the code, never entered text; values travel
    // only as bound parameters.
    QStringList params;
    params.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":param") + QString::number(i);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES(")
           + params.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// The kind a drawn object is stored under; 0 for objects that are not stored.
int storedObjectKind(const TScreenObject &object)
{
    // The numbers are stored in objectType, so changing one would make existing rows read as
    // another kind. Kind 4 is also written directly by storeCalcResults for its result rows. A new
    // class of stored object needs its number here, since savePedigreeObject skips everything that
    // answers 0.
    if (dynamic_cast<const TManifestations *>(&object))
        return 1;
    if (dynamic_cast<const TAnnotation *>(&object))
        return 2;
    if (dynamic_cast<const TPedigreeBox *>(&object))
        return 3;
    if (dynamic_cast<const TGeneticMarkerBox *>(&object))
        return 4;
    return 0;
}

// The position stored for an object: the disease key and the marker box keep their own, which
// is what the loader gives them back; the others their position as drawn with the drawing origin
// at (0, 0), which is their position itself, so the shared origin is never touched.
TPoint storedObjectPosition(const TScreenObject &object)
{
    // These two are asked for posX and posY before the general case, because position() of the
    // base would not give the place they keep themselves. savePosition makes the same distinction
    // for the disease key.
    if (const auto *key = dynamic_cast<const TManifestations *>(&object))
        return {key->posX(), key->posY()};
    if (const auto *box = dynamic_cast<const TGeneticMarkerBox *>(&object))
        return {box->posX(), box->posY()};
    return object.position();
}

// The annotation's RTF document as stored: its 8-bit text up to the terminating zero, cut after
// the last "}" (a document without one is kept whole), read as Windows-1252.
QString annotationContent(const TAnnotation &annotation)
{
    // Works on a copy, so the annotation keeps its bytes. The cut at the zero comes first: for
    // "{abc}", a line break, a zero and then "x}", it leaves "{abc}" and the line break, and the
    // brace step then drops the break. In the other order the brace behind the zero would be taken
    // as the end of the document.
    QByteArray bytes = annotation.stream();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const qsizetype brace = bytes.lastIndexOf('}');
    if (brace >= 0)
        bytes.truncate(brace + 1);
    return fromWindows1252(bytes);
}

// A flag as the inserts write it.
int flagValue(bool value)
{
    return value ? 1 : 0;
}

// A real kept as a float, as the shortest decimal that reads back as the same float.
double realValue(float value)
{
    // A direct conversion would carry the float's binary error into the column: 1.7f becomes about
    // 1.70000005 as a double. Going through the shortest text gives "1.7" and from it the double
    // nearest to 1.7. The buffer of 32 characters is ample for the shortest form of a float, so
    // the result's error code is not looked at.
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return QByteArray(text, result.ptr - text).toDouble();
}

const QStringList &riskColumns()
{
    // The order is a contract with riskValues: entry i here names the column for value i there,
    // and a column added to one list must be added at the same place in the other. IndividualsID
    // has to stay first, since the update in saveRiskInfo skips the first entry of both lists. The
    // key column RiskInfoID is left out because only an insert writes it.
    static const QStringList columns{QStringLiteral("IndividualsID"),
                                     QStringLiteral("BRCAGeneTest"),
                                     QStringLiteral("BRCAGeneTestResult"),
                                     QStringLiteral("ER"),
                                     QStringLiteral("PR"),
                                     QStringLiteral("HER2"),
                                     QStringLiteral("CK14"),
                                     QStringLiteral("CK56"),
                                     QStringLiteral("CDKN2A"),
                                     QStringLiteral("Oophorectomy"),
                                     QStringLiteral("OophorectomyAge"),
                                     QStringLiteral("MLH1"),
                                     QStringLiteral("MSH2"),
                                     QStringLiteral("MSH6"),
                                     QStringLiteral("MSI"),
                                     QStringLiteral("CRClocation"),
                                     QStringLiteral("ExtraColonic"),
                                     QStringLiteral("MenarcheAge"),
                                     QStringLiteral("MenopauseStatus"),
                                     QStringLiteral("MenopauseAge"),
                                     QStringLiteral("Hyperplasia"),
                                     QStringLiteral("Atypical"),
                                     QStringLiteral("LCIS"),
                                     QStringLiteral("HRTUse"),
                                     QStringLiteral("HRTLength"),
                                     QStringLiteral("HRTType"),
                                     QStringLiteral("HRTAgo"),
                                     QStringLiteral("Height"),
                                     QStringLiteral("Weight")};
    return columns;
}

// The values of the risk record in the order of riskColumns().
QVariantList riskValues(const TRiskInfoRec &r, int individualID)
{
    // HER2 and the IDC grade share one column: a HER2 value of 2 with grade 3 is stored as 2 +
    // 1024 * 3 = 3074, from which the remainder by 1024 gives 2 and the quotient 3. This holds as
    // long as the HER2 value stays between 0 and 1023. Flags are written as 1 or 0, and the two
    // real values go through realValue.
    return {individualID,
            int(r.BoadiceaTest()),
            int(r.BoadiceaTestResult()),
            int(r.ER()),
            int(r.PR()),
            int(r.HER2()) + 1024 * int(r.IDCGrade()),
            int(r.CK14()),
            int(r.CK56()),
            int(r.CDKN2A()),
            flagValue(r.Oophorectomy()),
            r.OophorectomyAge(),
            int(r.MLH1()),
            int(r.MSH2()),
            int(r.MSH6()),
            int(r.MSI()),
            int(r.CRClocation()),
            flagValue(r.ExtraColonic()),
            r.MenarcheAge(),
            r.MenopauseStatus(),
            r.MenopauseAge(),
            r.Hyperplasia(),
            flagValue(r.Atypical()),
            flagValue(r.LCIS()),
            r.HRTUse(),
            r.HRTLength(),
            r.HRTType(),
            r.HRTAgo(),
            realValue(r.Height()),
            realValue(r.Weight())};
}

// Whether the query finds a row; a query that fails is thrown after the error report.
bool rowExists(TPedigreeDBSource &source, const QString &sql, const QVariantList &values)
{
    // The answer is taken from the first row only, and the query is finished before returning so
    // that the write that usually follows does not meet an open result. A failed read must not
    // pass for "no row", since the callers would then insert a second one; hence the exception.
    std::optional<QSqlQuery> query = source.readStatement(sql, values);
    if (!query)
        throw TDatabaseError("The stored rows could not be read.");
    const bool found = query->next();
    query->finish();
    return found;
}

// Stores or finds the disease's own row; its id is -1 after a failure, which was reported.
void storeDiseaseRow(TPedigreeDBSource &source,
                     TManifestation &disease,
                     int idx,
                     QStringList *outList)
{
    // A negative answer leaves the disease's id as it was, so callers look at DBID() afterwards
    // instead of taking a result from here. The index is the disease's place in the shared key,
    // and must belong to the disease passed with it.
    const int id = source.createManifestationRecord(idx, outList);
    if (id >= 0)
        disease.setDBID(id);
}

const QString kStoringResultsTitle = QStringLiteral("Storing results of calculations");

} // namespace

// ---- Symbol images ----

void TPedigreeDBSource::saveSymbolImages(
    int &id, eSymbolDrawn st, const QString &fontName, QChar cMale, QChar cFemale, QChar cUnknown)
{
    // A single character is stored as the decimal text of its UTF-16 code, so 'A' becomes "65".
    // The arguments are then byte arrays, which selects the overload that does the writing.
    const auto code = [](QChar c) { return QByteArray::number(int(c.unicode())); };
    saveSymbolImages(id, st, fontName, code(cMale), code(cFemale), code(cUnknown));
}

void TPedigreeDBSource::saveSymbolImages(int &id,
                                         eSymbolDrawn st,
                                         const QString &fontName,
                                         const QString &cMale,
                                         const QString &cFemale,
                                         const QString &cUnknown)
{
    // Longer symbol texts are stored as their UTF-8 bytes, through the same writing overload as
    // the characters.
    saveSymbolImages(id, st, fontName, cMale.toUtf8(), cFemale.toUtf8(), cUnknown.toUtf8());
}

void TPedigreeDBSource::saveSymbolImages(int &id,
                                         eSymbolDrawn st,
                                         const QString &fontName,
                                         const QByteArray &cMale,
                                         const QByteArray &cFemale,
                                         const QByteArray &cUnknown)
{
    // The caller's id stays unchanged when nothing can be written, so a new kind keeps -1 and can
    // be saved later.
    if (readOnlyUser() || !fPedigreeConnection || !fModule)
        return;
    // The id decides between two behaviours on failure. A new kind that cannot be inserted is
    // noted and leaves id at -1 without an exception, while a failed update of an existing kind
    // reaches the caller as TDatabaseError.
    if (id == -1) {
        // A new kind: its row and pictures go in together, so a failure leaves no half row.
        try {
            const int key = fModule->nextRecordID(QStringLiteral("ID"), QStringLiteral("Symbols"));
            writeStatement(insertText(QStringLiteral("Symbols"),
                                      {QStringLiteral("ID"),
                                       QStringLiteral("symbolType"),
                                       QStringLiteral("Description"),
                                       QStringLiteral("maleSymbol"),
                                       QStringLiteral("femaleSymbol"),
                                       QStringLiteral("unknownSexSymbols")}),
                           {key, int(st), fontName, cMale, cFemale, cUnknown});
            // Set only after the insert has succeeded, so that id never names a row that was not
            // written.
            id = key;
        } catch (const TDatabaseError &) {
            // Reported; the kind stays unsaved.
            noteWriteFailureNotPassedOn();
        }
        return;
    }
    // Only the three pictures are replaced; st and fontName have no effect for a kind that is
    // already stored.
    writeStatement(QStringLiteral("UPDATE Symbols SET maleSymbol=:param0, femaleSymbol=:param1, "
                                  "unknownSexSymbols=:param2 WHERE ID=:param3;"),
                   {cMale, cFemale, cUnknown, id});
}

bool TPedigreeDBSource::RemoveSymbolImages(int id)
{
    // An id of -1 marks a kind that was never stored, so there is no row to delete.
    if (id == -1 || readOnlyUser() || !fPedigreeConnection)
        return false;
    try {
        writeStatement(QStringLiteral("DELETE FROM Symbols WHERE ID=:param0;"), {id});
    } catch (const TDatabaseError &) {
        return false;
    }
    // True says that the statement ran without an error; whether a row with this id existed is not
    // looked at.
    return true;
}

// ---- Snapshots ----

QString TPedigreeDBSource::snapshotFileName()
{
    // One fixed name per user: the picture has to be written to this path before saveSnapshot is
    // called, because that method takes its bytes from here and not from the pedigree.
    return folders::perUserDataFolder() + QStringLiteral("snapshotFile.svg");
}

bool TPedigreeDBSource::saveSnapshot(TPedigree &pedigree, const QString &Comment)
{
    if (readOnlyUser() || !fPedigreeConnection || !fModule)
        return false;
    // A missing or unreadable file means there is no snapshot to store, which is answered with
    // false and without a message.
    QFile file(snapshotFileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray picture = file.readAll();
    // The bytes are parsed as SVG before a key is taken, so an empty or broken file does not
    // become a row. The renderer is used for this check only; what is stored are the bytes as
    // read.
    if (!QSvgRenderer(picture).isValid())
        return false;
    try {
        const int key = fModule->nextRecordID(QStringLiteral("pedigreeSnapshotID"),
                                              QStringLiteral("pedigreeSnapshots"));
        // Local midnight: the snapshot carries its day but no time, so two snapshots of the same
        // day have the same date and differ by their key.
        const QDateTime today(clockNow().toLocalTime().date(), QTime(0, 0));
        // The column is called EMF, but what this method puts into it is the SVG text checked
        // above.
        writeStatement(insertText(QStringLiteral("pedigreeSnapshots"),
                                  {QStringLiteral("pedigreeSnapshotID"),
                                   QStringLiteral("userID"),
                                   QStringLiteral("pedigreeID"),
                                   QStringLiteral("snapshotDate"),
                                   QStringLiteral("Comment"),
                                   QStringLiteral("EMF")}),
                       {key,
                        currentUser().userID(),
                        pedigree.DBPedigreeID(),
                        dbDateTimeText(today),
                        Comment,
                        picture});
    } catch (const TDatabaseError &) {
        noteWriteFailureNotPassedOn();
        return false;
    }
    return true;
}

// ---- Stored drawn objects ----

void TPedigreeDBSource::savePedigreeObject(TPedigree &pedigree,
                                           TScreenObject &pedigreeObject,
                                           QStringList *outList)
{
    // A kind of 0 ends the method before any database work, so callers may pass any drawn object.
    const int kind = storedObjectKind(pedigreeObject);
    if (kind == 0 || pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fPedigreeConnection
        || !fModule)
        return;
    // Rows belong to a stored family; one not stored yet gets its objects with the whole save.
    const int pedigreeID = pedigree.DBPedigreeID();
    if (pedigreeID < 0)
        return;
    const TRect rect = pedigreeObject.objectRect();
    const TPoint position = storedObjectPosition(pedigreeObject);
    const auto *annotation = dynamic_cast<const TAnnotation *>(&pedigreeObject);
    const QString content = annotation ? annotationContent(*annotation) : QString();
    // Not every database has the anchor columns, and naming a missing one would make the whole
    // statement fail. Both branches below therefore ask this flag first.
    const bool anchorColumns = dbHasColumn("PedigreeObjects", "lockToSymbol");

    // Only a row of this family is updated: a shared box may carry the id of another family's
    // row, and a copied annotation the id it had in another database.
    const bool stored = pedigreeObject.PedigreeDBID() >= 0
                        && rowExists(*this,
                                     QStringLiteral("SELECT ObjectID FROM PedigreeObjects WHERE "
                                                    "ObjectID=:param0 AND PedigreeID=:param1;"),
                                     {pedigreeObject.PedigreeDBID(), pedigreeID});

    // An id without a row in this family falls to the insert branch and is replaced by a new key
    // there. The other family's row stays untouched.
    if (stored) {
        const auto number = [](int value) { return QString::number(value); };
        beginUpdate(QStringLiteral("UPDATE pedigreeObjects SET "));
        addUpdateStrings(QStringLiteral("pedigreeID"), number(pedigreeID), true);
        addUpdateStrings(QStringLiteral("objectType"), number(kind), true);
        addUpdateStrings(QStringLiteral("x0"), number(rect.Left), true);
        addUpdateStrings(QStringLiteral("y0"), number(rect.Top), true);
        addUpdateStrings(QStringLiteral("x1"), number(rect.Right), true);
        addUpdateStrings(QStringLiteral("y1"), number(rect.Bottom), true);
        addUpdateStrings(QStringLiteral("pX"), number(position.X), true);
        addUpdateStrings(QStringLiteral("pY"), number(position.Y), true);
        // The update writes the anchor even when it is -1, so that an object released from its
        // symbol loses the anchor stored earlier. The insert can leave the columns out, because a
        // new row has no old anchor to clear.
        if (anchorColumns) {
            addUpdateStrings(
                QStringLiteral("lockToSymbol"), number(pedigreeObject.anchorToSymbol()), true);
            addUpdateStrings(QStringLiteral("lockXDev"), number(pedigreeObject.anchorXDev()), true);
            addUpdateStrings(QStringLiteral("lockYDev"), number(pedigreeObject.anchorYDev()), true);
        }
        if (annotation)
            addUpdateStrings(QStringLiteral("content"), content, false);
        runUpdate(QStringLiteral(" WHERE ObjectID=") + number(pedigreeObject.PedigreeDBID())
                      + QStringLiteral(";"),
                  outList);
    } else {
        const int key =
            fModule->nextRecordID(QStringLiteral("ObjectID"), QStringLiteral("pedigreeObjects"));
        // Columns and values are two parallel lists: each addition below goes to both, in the same
        // order, because insertText binds by position.
        QStringList columns{QStringLiteral("ObjectID"),
                            QStringLiteral("PedigreeID"),
                            QStringLiteral("objectType"),
                            QStringLiteral("x0"),
                            QStringLiteral("y0"),
                            QStringLiteral("x1"),
                            QStringLiteral("y1"),
                            QStringLiteral("pX"),
                            QStringLiteral("pY")};
        QVariantList values{key,
                            pedigreeID,
                            kind,
                            rect.Left,
                            rect.Top,
                            rect.Right,
                            rect.Bottom,
                            position.X,
                            position.Y};
        // A new object keeps its anchor; an unanchored one leaves the anchor columns empty.
        if (anchorColumns && pedigreeObject.anchorToSymbol() != -1) {
            columns << QStringLiteral("lockToSymbol") << QStringLiteral("lockXDev")
                    << QStringLiteral("lockYDev");
            values << pedigreeObject.anchorToSymbol() << pedigreeObject.anchorXDev()
                   << pedigreeObject.anchorYDev();
        }
        if (annotation) {
            columns << QStringLiteral("content");
            values << content;
        }
        writeStatement(insertText(QStringLiteral("PedigreeObjects"), columns), values, outList);
        // The new id is taken over after the write, so a failed insert leaves the object with its
        // former id and the next save tries an insert again. When statements are collected, the
        // object carries the key of a row that exists only once the list is run.
        pedigreeObject.setPedigreeDBID(key);
    }
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation)
{
    // A negative id means the annotation has no row. Only the row is deleted: the object keeps its
    // id and the family is not marked as updated, which removeAnnotation does for its callers.
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || annotation.PedigreeDBID() < 0
        || !fPedigreeConnection)
        return;
    // Only this family's row: a copied annotation may carry another database's id.
    writeStatement(
        QStringLiteral(
            "DELETE FROM PedigreeObjects WHERE ObjectID=:param0 AND PedigreeID=:param1;"),
        {annotation.PedigreeDBID(), pedigree.DBPedigreeID()});
}

void TPedigreeDBSource::removeAnnotation(TPedigree &pedigree, int annotation)
{
    // Here annotation is an index in the family's list, not a row id, and is checked against the
    // list before use. The list itself is not changed, so the indexes of the other annotations
    // remain valid after the call.
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || annotation < 0
        || annotation >= pedigree.numAnnotations())
        return;
    TAnnotation *item = pedigree.getAnnotation(annotation);
    if (!item || item->PedigreeDBID() < 0 || !fPedigreeConnection)
        return;
    DeleteAnnotation(pedigree, *item);
    pedigree.setWasUpdated(true);
}

// ---- Stored risk results ----

void TPedigreeDBSource::storeCalcResults(TPedigree &pedigree,
                                         const QString &sourceType,
                                         const QStringList &ResultLst,
                                         int risk)
{
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser())
        return;
    // A result row needs the id of its family, so a family without one gets a message and no row.
    // The result is not kept for later; the user is asked to save and calculate again.
    if (pedigree.DBPedigreeID() == -1) {
        showMessageDialog(
            kStoringResultsTitle,
            QStringLiteral("The pedigree has not been saved to the pedigree database."),
            QStringLiteral("Please save it then run the calculation again."),
            cbOK,
            0,
            tiError);
        pedigree.setWasUpdated(true);
        return;
    }
    if (!fPedigreeConnection || !fModule)
        return;
    const int key =
        fModule->nextRecordID(QStringLiteral("ObjectID"), QStringLiteral("PedigreeObjects"));
    // The local day counted from 30 December 1899 and the ten-millionths of that day gone by,
    // in whole numbers so that no rounding moves either.
    const QDateTime now = clockNow().toLocalTime();
    // 1 January 1900 gives day 2. Noon is 43,200,000 ms, which times 10,000,000 and divided by
    // 86,400,000 gives 5,000,000, and the last millisecond of a day gives 9,999,999, so the part
    // never reaches a full day. The multiplication must come first, since the division alone would
    // give 0, and it needs 64 bits because the product at noon is already 4.32e14.
    const qint64 day = QDate(1899, 12, 30).daysTo(now.date());
    const qint64 part = qint64(now.time().msecsSinceStartOfDay()) * 10000000 / 86400000;
    // The position columns serve other purposes in such a row: x0 holds the risk, x1 the day and
    // py the part of the day. The content is the source type, "--" and the joined results. Each
    // call adds a row, so earlier results of the family remain.
    writeStatement(QStringLiteral("INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, "
                                  "x0, x1, py, content) VALUES(:param0, :param1, 4, :param2, "
                                  ":param3, :param4, :param5);"),
                   {key,
                    pedigree.DBPedigreeID(),
                    risk,
                    day,
                    part,
                    sourceType + QStringLiteral("--")
                        + delimitedText(ResultLst, QLatin1Char(','), QChar(0x00AC))});
    pedigree.setWasUpdated(true);
}

// ---- Risk records ----

bool TPedigreeDBSource::saveRiskInfo(TRiskInfoRec &riskInfo, int individualID, QStringList *outList)
{
    // The answer is true although nothing is written: false is kept for a write that failed, and a
    // user who may only read is not a failure.
    if (readOnlyUser() || !fPedigreeConnection || !fModule)
        return true;
    const QStringList &columns = riskColumns();
    QVariantList values = riskValues(riskInfo, individualID);
    try {
        // A negative id marks a record without a row. The key goes in front of both lists, so
        // RiskInfoID pairs with the key and each other column keeps its value.
        if (riskInfo.ID() < 0) {
            const int key =
                fModule->nextRecordID(QStringLiteral("RiskInfoID"), QStringLiteral("CalcRiskInfo"));
            values.prepend(key);
            writeStatement(insertText(QStringLiteral("CalcRiskInfo"),
                                      QStringList{QStringLiteral("RiskInfoID")} + columns),
                           values,
                           outList);
            riskInfo.setID(key);
            return true;
        }
        // The individual is not rewritten.
        values.removeFirst();
        // The parameter number is one below the column index because the individual's value was
        // removed from the front. With the 29 columns listed, BRCAGeneTest is :param0 and Weight
        // :param27, and the appended record id is :param28 in the condition. The id must therefore
        // be added last.
        QStringList sets;
        for (qsizetype i = 1; i < columns.size(); ++i)
            sets << columns[i] + QStringLiteral("=:param") + QString::number(i - 1);
        values << riskInfo.ID();
        writeStatement(QStringLiteral("UPDATE CalcRiskInfo SET ") + sets.join(QStringLiteral(", "))
                           + QStringLiteral(" WHERE RiskInfoID=:param")
                           + QString::number(columns.size() - 1) + QStringLiteral(";"),
                       values,
                       outList);
    } catch (const TDatabaseError &) {
        // Reported; the caller learns of it from the answer.
        noteWriteFailureNotPassedOn();
        return false;
    }
    return true;
}

// ---- The disease key ----

void TPedigreeDBSource::saveManifestationsPos(TManifestations &manifestations, TPedigree &pedigree)
{
    // A database without the anchor columns has no place for these values. The family is still
    // marked as updated, but no statement runs.
    if (!dbHasColumn("Pedigrees", "ManifLockToSymbol")) {
        pedigree.setWasUpdated(true);
        return;
    }
    if (!fPedigreeConnection)
        return;
    beginUpdate(QStringLiteral("UPDATE Pedigrees SET "));
    addUpdateStrings(QStringLiteral("ManifLockToSymbol"),
                     QString::number(manifestations.anchorToSymbol()),
                     true);
    addUpdateStrings(
        QStringLiteral("ManifLockXDev"), QString::number(manifestations.anchorXDev()), true);
    addUpdateStrings(
        QStringLiteral("ManifLockYDev"), QString::number(manifestations.anchorYDev()), true);
    // Without a single assignment the text would be an UPDATE with an empty SET part, which is not
    // valid SQL.
    if (fNumStringsAdded == 0)
        return;
    runUpdate(QStringLiteral(" WHERE PedigreeID=") + QString::number(pedigree.DBPedigreeID())
              + QStringLiteral(";"));
    pedigree.setWasUpdated(true);
}

int TPedigreeDBSource::savePedigreeManifestation(int idx, QStringList *outList)
{
    // With a base pedigree the work goes to the other overload, which also links the disease to
    // that family. Otherwise only the disease's own row is made, and the link has to be written by
    // a later call with a family.
    TPedigree *base = basePedigree();
    if (base)
        return savePedigreeManifestation(*base, idx, outList);
    // Without a family the disease is only stored.
    TManifestation *disease = Manifestations().getManifestation(idx);
    if (!disease)
        return -1;
    // A disease that already has an id is not stored again. The value returned is the id after the
    // attempt, so it stays negative when storing was not possible.
    if (disease->DBID() < 0 && !readOnlyUser() && fPedigreeConnection)
        storeDiseaseRow(*this, *disease, idx, outList);
    return disease->DBID();
}

int TPedigreeDBSource::savePedigreeManifestation(TPedigree &pedigree, int idx, QStringList *outList)
{
    // An index without a disease in the shared key is answered with -1, the same value as for a
    // disease that has no row.
    TManifestation *disease = Manifestations().getManifestation(idx);
    if (!disease)
        return -1;
    if (readOnlyUser() || !fPedigreeConnection)
        return disease->DBID();
    // This has to come before the link, because the link row holds the disease's id and a new
    // disease gets it only here.
    if (disease->DBID() < 0)
        storeDiseaseRow(*this, *disease, idx, outList);
    const int diseaseID = disease->DBID();
    const int pedigreeID = pedigree.DBPedigreeID();
    // The link needs both ids. For a family not stored yet the disease may still have been stored
    // just above, and its id is returned without a link.
    if (pedigreeID < 0 || diseaseID < 0)
        return diseaseID;
    // A pair of family and disease is inserted only when it is not there yet, so repeated calls do
    // not add a second link. An existing link is left as it is: its colour and pattern are not
    // brought up to date here.
    if (!rowExists(*this,
                   QStringLiteral("SELECT * FROM PedigreeManifestations WHERE PedigreeID=:param0 "
                                  "AND ManifestationID=:param1;"),
                   {pedigreeID, diseaseID})) {
        QStringList columns{QStringLiteral("PedigreeID"),
                            QStringLiteral("ManifestationID"),
                            QStringLiteral("colour")};
        QVariantList values{pedigreeID, diseaseID, int(disease->colour())};
        // The pattern is written only for databases from version 1.13 on; for earlier ones the
        // insert leaves the column out.
        if (dbVersionFrom("1.13")) {
            columns << QStringLiteral("Pattern");
            values << disease->pattern();
        }
        writeStatement(
            insertText(QStringLiteral("PedigreeManifestations"), columns), values, outList);
    }
    pedigree.setWasUpdated(true);
    return diseaseID;
}
