// Updates of stored rows: an individual's columns, the pedigree row, the record of who updated
// a pedigree, and its information sources.

#include "database/uIndividualColumns.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Taking qint64 lets ids, counts and plain enum values share one conversion. The result has no
// grouping marks and follows no locale, so it can be joined into SQL text as well as bound.
QString number(qint64 value)
{
    return QString::number(value);
}

// A whole number given as text, written as a number; "NULL" when empty. Nothing for a text that
// is no whole number, which must never reach a statement as it stands.
std::optional<QString> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("NULL");
    bool ok = false;
    // The conversion also fails for a number beyond 64 bits, so such a text is refused in the same
    // way as letters.
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The text is rebuilt from the parsed value instead of being passed through: " 007 " comes out
    // as "7", and nothing typed by a user gets into the statement.
    return number(value);
}

} // namespace

// ---- An individual's row ----

void TPedigreeDBSource::saveIndDetail(setSymInfo piIn, TSymbol &ind, TPedigree &pedigree)
{
    if (pedigree.IsReadOnlyPedigree() || piIn.isEmpty())
        return;
    // A parent's bars are kept in the parent's row, whether or not the individual has one.
    const auto saveParentsBars = [&] {
        // getSymbol gives null when the pedigree holds no such parent, and that side is then
        // skipped.
        if (piIn.contains(siPaBar))
            if (TSymbol *father = pedigree.getSymbol(ind.DadID()))
                saveHaplotypeBarColours(*father);
        if (piIn.contains(siMaBar))
            if (TSymbol *mother = pedigree.getSymbol(ind.MumID()))
                saveHaplotypeBarColours(*mother);
    };
    const std::optional<int> indID = storedIndividualID(ind);
    // Without a stored row the UPDATE below has no target, so just the parents' rows are handled.
    if (!indID) {
        saveParentsBars();
        return;
    }

    QStringList warnings;
    // This runs before the loop reads the individual's values, so an id shortened here is the one
    // that gets written. The texts it adds to warnings are shown before the statement runs.
    if (piIn.contains(siID))
        truncateIndividualID(ind, warnings);
    const TIndividualValues values{*this};
    // The statement is assembled in members of this object, among them fUpdateStrings and
    // fNumStringsAdded. One beginUpdate, its added values and its runUpdate must therefore be
    // finished before another update is begun.
    beginUpdate(QStringLiteral("UPDATE individuals SET "));
    // Members in their order; a column two members write (HideInfo) goes in once, at the first.
    std::vector<const TIndividualColumn *> written;
    // Walking the enum gives the columns a fixed order, so equal sets of members produce the same
    // statement text.
    for (int m = 0; m < enumCount<eSymInfo>; ++m) {
        if (!piIn.contains(eSymInfo(m)))
            continue;
        for (const TIndividualColumn *column : individualColumnsOf(eSymInfo(m))) {
            // Columns are compared by address, so two members that share a column must hand out
            // the same TIndividualColumn object. Standard SQL refuses an UPDATE that sets one
            // column twice. A column that this database does not have is passed over, and the
            // remaining ones are still saved.
            if (std::find(written.begin(), written.end(), column) != written.end()
                || !dbHasColumn(*column->schema))
                continue;
            written.push_back(column);
            addUpdateValue(*this, column->updateColumn(), column->get(ind, values), column->form);
        }
    }

    if (!warnings.isEmpty())
        showMessageDialog(QStringLiteral("Saving individual record"),
                          warnings.join(QLatin1Char('\n')),
                          QStringLiteral("Please check"),
                          cbOK,
                          0,
                          tiInformation);

    // Members such as siHapBar may bring no column, or the database may lack the ones asked for.
    // With nothing added, the statement would have an empty SET list, so it is not run.
    if (fNumStringsAdded > 0) {
        // The id is bound too, so every individual written with the same set reuses the statement.
        const QString idParam = QStringLiteral(":param") + number(fUpdateStrings.size());
        // The parameter's name was taken from the list's size before this append, so name and
        // place agree: with three values already in the list the id becomes :param3 and sits at
        // index 3. Appending first would name a parameter one past the end.
        fUpdateStrings.append(number(*indID));
        runUpdate(QStringLiteral(" WHERE InternalIndividualID=") + idParam + QStringLiteral(";"));
        // If runUpdate throws, this line and the position bookkeeping below are skipped, so memory
        // does not claim a save that never happened.
        pedigree.setWasUpdated(true);
        // The row holds where the individual stands now: the position writer compares with
        // that, so a later move back to where it stood before is written too.
        if (piIn.contains(siPx) || piIn.contains(siPy)) {
            // Start from the old stored point and replace just the saved coordinates. With (10,
            // 20) stored, the symbol now at (15, 30) and siPx alone in the set, the new original
            // is (15, 20), so the unsaved Y still shows as moved.
            TPoint stored = ind.originalPosition();
            if (piIn.contains(siPx))
                stored.X = ind.position().X;
            if (piIn.contains(siPy))
                stored.Y = ind.position().Y;
            ind.setOriginalPosition(stored);
        }
    }

    // Risk details and bar colours are saved by their own methods, so they are handled even when
    // the row itself had no column to update.
    if (piIn.contains(siRiskInfo) && !readOnlyUser())
        saveRiskInfo(ind.RiskInfoRec(), *indID);
    if (piIn.contains(siHapBar))
        saveHaplotypeBarColours(ind);
    saveParentsBars();
}

// Writes the two bar colours by trying an UPDATE first and creating the row when none was hit. It
// uses writeStatement and not the shared update builder, and saveIndDetail calls it for the
// individual as well as for either parent.
void TPedigreeDBSource::saveHaplotypeBarColours(TSymbol &ind)
{
    if (readOnlyUser())
        return;
    const std::optional<int> indID = storedIndividualID(ind);
    if (!indID)
        return;
    // The last bar marker is the one the bars page edits; the individual has one row for it.
    const TIndMarkers &markers = ind.Markers();
    // Searching from the end finds the last marker whose id is -2. The return after the first
    // match leaves earlier ones alone, and an individual without such a marker has nothing
    // written.
    for (int i = markers.numMarkers() - 1; i >= 0; --i) {
        TIndMarker *marker = markers.getMarker(i);
        if (!marker || marker->DBID() != -2)
            continue;
        const QString update = QStringLiteral("UPDATE IndAlleles SET Colour1 = :param0, Colour2 = "
                                              ":param1 WHERE (MarkerID=-2) AND "
                                              "(IndividualID=:param2);");
        // The order has to match the placeholders: first allele's colour, second allele's colour,
        // individual's id. The same list serves both runs of the statement.
        const QVariantList values{marker->getAllele(1).colour, marker->getAllele(2).colour, *indID};
        // Bars whose row was never written get it now, so that their colours are kept.
        if (writeStatement(update, values) == 0) {
            // The new row is created without the marker's colours, which is why the same UPDATE is
            // run again straight after it.
            CreateIndMarkerRecord(number(*indID), -2, 0, 0, 0, 0);
            writeStatement(update, values);
            marker->setIsInDB(true);
        }
        return;
    }
}

// ---- The pedigree row ----

void TPedigreeDBSource::refreshPedigreeData(TPedigree &pedigree,
                                            setPedInfo piIn,
                                            const QStringList &piStr)
{
    // A negative DBPedigreeID means there is no stored row to update.
    if (pedigree.IsReadOnlyPedigree() || piIn.isEmpty() || pedigree.DBPedigreeID() < 0)
        return;

    // A partial date is stored in the database's order; a text that is no date as given.
    auto dateEntry = [this](const QString &entry) {
        TRezuzDate date;
        date.setAllowFutureDates(true); // a review is due in the future
        date.setAsString(entry);
        return date.error() ? entry : dateToDBText(date);
    };

    beginUpdate(QStringLiteral("UPDATE Pedigrees SET "));
    // Entries in piStr belong to the requested members in rising enum order, whatever order the
    // caller added them to the set. This counter pairs the two.
    int next = 0;
    for (int m = 0; m < enumCount<ePedInfo>; ++m) {
        const auto member = ePedInfo(m);
        if (!piIn.contains(member))
            continue;
        // The counter moves on for each requested member, even one that is not written in the end.
        // If the second of three members has no column in this database, the third still reads
        // piStr[2]; advancing it on written members alone would shift later entries into wrong
        // columns.
        const int index = next++;
        // A member without its entry is left as stored.
        if (index >= piStr.size())
            continue;
        const QString &entry = piStr[index];
        auto text = [&](const char *column, const QString &value) {
            // Passing false has the value treated as text, not as a piece of SQL, so names and
            // comments may hold quotes.
            addUpdateStrings(QLatin1String(column), value, false);
        };
        auto whole = [&](const char *column) {
            // An empty entry sets the column to NULL, while one that is no whole number adds
            // nothing and leaves the stored value. The true flag puts the text in as it stands,
            // which is why it must come from wholeNumber.
            if (const std::optional<QString> value = wholeNumber(entry))
                addUpdateStrings(QLatin1String(column), *value, true);
        };
        switch (member) {
        case piName:
            text("pedigreeName", entry);
            break;
        case piNumber:
            text("userPedigreeID", entry);
            break;
        case piReason:
            if (dbVersionFrom("1.12"))
                text("ReviewReason", entry);
            break;
        case piGroup:
            whole("GroupMembership");
            break;
        case piDateRev:
            if (dbVersionFrom("1.12"))
                text("ReviewDate", dateEntry(entry));
            break;
        case piWhoRev:
            if (dbVersionFrom("1.12"))
                text("ReviewBy", entry);
            break;
        case piComment: {
            QString comment = entry;
            const auto &pairs = pedigree.GenerationDeviationPairs();
            // The generation deviations have no column of their own here and travel at the end of
            // the comment. Pairs (12, 1) and (15, -2) append ¬[12;1;15;-2;]¬, with a semicolon
            // after the last number too. Code that reads Comments has to expect this tail; without
            // pairs the comment is stored unchanged.
            if (!pairs.empty()) {
                comment += QStringLiteral("\u00ac[");
                for (const auto &pair : pairs)
                    comment += number(pair->SymID()) + QLatin1Char(';') + number(pair->Deviation())
                               + QLatin1Char(';');
                comment += QStringLiteral("]\u00ac");
            }
            text("Comments", comment);
            break;
        }
        case piDeletionNum:
            whole("DeletedIndex");
            break;
        case piNumSymbols:
            whole("PedigreeSize");
            break;
        case piCIO:
            // The state is kept from the version that brought who checked a family out.
            if (dbHasColumn("Pedigrees", "CheckedOutBy"))
                whole("CheckedOut");
            break;
        case piCIOBy:
            if (dbHasColumn("Pedigrees", "CheckedOutBy"))
                text("CheckedOutBy", entry);
            break;
        case piCIODate:
            if (dbHasColumn("Pedigrees", "CheckedOutDate"))
                text("CheckedOutDate", entry);
            break;
        case piCIOConnections:
            if (dbHasColumn("Pedigrees", "CheckedOutConnection"))
                text("CheckedOutConnection", entry);
            break;
        case piAnchors:
            if (dbHasColumn("Pedigrees", "ManifLockToSymbol")) {
                // The values come from the manifestations key and not from the entry. The caller
                // must still supply an entry for piAnchors, since a member beyond the end of piStr
                // is skipped and later members count on its place.
                const TManifestations &key = Manifestations();
                text("ManifLockToSymbol", number(key.anchorToSymbol()));
                text("ManifLockXDev", number(key.anchorXDev()));
                text("ManifLockYDev", number(key.anchorYDev()));
            }
            break;
        case piFamConsang:
            if (dbVersionAbove("1.22"))
                text("ConsanguinityChecked", entry);
            break;
        case piDateTaken:
            text("DateTaken", dateEntry(entry));
            break;
        }
    }
    // Reached when the requested members had no entry, no usable number or no column in this
    // database.
    if (fNumStringsAdded == 0)
        return;
    try {
        const int rows = runUpdate(QStringLiteral(" WHERE PedigreeID=")
                                   + number(pedigree.DBPedigreeID()) + QStringLiteral(";"));
        if (rows == 0)
            showMessageDialog(QString(), QStringLiteral("No record updated"), QString(), cbOK);
        pedigree.setDBUpdated(true);
    } catch (const TDatabaseError &) {
        // Reported; the pedigree stays as it is in memory. A caller that must know compares
        // the count of such failures.
        noteWriteFailureNotPassedOn();
    }
}

// Logs who updated the pedigree and when, then writes the few pedigree columns that differ from
// their loaded values. The log row is added even if no column changed. Database errors are not
// caught here, so a failed insert leaves the pedigree row untouched and reaches the caller.
void TPedigreeDBSource::updateCurrentUserAndPedigree()
{
    if (readOnlyUser() || currentUser().userID() == QLatin1String("GEDCOMuser"))
        return;
    TPedigree *pedigree = basePedigree();
    if (!pedigree || pedigree->DBPedigreeID() < 0 || !fModule)
        return;
    const int pedigreeID = pedigree->DBPedigreeID();

    // The insert supplies its own key, so the id has to be obtained before the row is written.
    const int updateID = fModule->nextRecordID(QStringLiteral("PedigreeUpdateID"),
                                               QStringLiteral("PedigreeUpdates"));
    writeStatement(QStringLiteral("INSERT INTO PedigreeUpdates (PedigreeupdateID, PedigreeID, "
                                  "PedigreeUpdateDate, UpdateUserName) VALUES (:param0, :param1, "
                                  ":param2, :param3);"),
                   {number(updateID),
                    number(pedigreeID),
                    dbDateTimeText(clockNow().toUTC()),
                    currentUser().userID()});

    beginUpdate(QStringLiteral("UPDATE Pedigrees SET "));
    // Compares the present value with the one loaded: a size loaded as 12 and still 12 adds
    // nothing, while 13 adds PedigreeSize to the statement.
    auto changed = [this](const char *column, int value, int loaded) {
        if (value != loaded)
            addUpdateStrings(QLatin1String(column), number(value), false);
    };
    const TManifestations &key = Manifestations();
    changed("manifestationsBoxLeft", key.posX(), key.or_PosX());
    changed("manifestationsBoxTop", key.posY(), key.or_PosY());
    changed("PedigreeSize", pedigree->numSymbols(), pedigree->or_PedigreeSize());
    changed("currentSymbol", pedigree->selectedSymbol(), pedigree->or_currentSymbol());
    changed("DeletedIndex", pedigree->nextDeletionNum(), pedigree->or_DeletedIndex());
    // With no differences the method ends here, and neither of the update flags below is set.
    if (fNumStringsAdded == 0)
        return;
    runUpdate(QStringLiteral(" WHERE PedigreeID=") + number(pedigreeID) + QStringLiteral(";"));
    pedigree->setDBUpdated(true);
    pedigree->setWasUpdated(true);
}

// ---- Information sources ----

void TPedigreeDBSource::updatePedigreeSource(setPedSourceInfo psi,
                                             TPedigree &pedigree,
                                             TPedigreeSourceDetail &source)
{
    if (readOnlyUser() || !fModule)
        return;

    // The catch-all source every individual record may name.
    try {
        std::optional<QSqlQuery> found = readStatement(
            QStringLiteral("SELECT * FROM InformationSources WHERE InformationSourceID=0;"));
        // The row is inserted when the query ran and found none, so repeated calls do not add a
        // second one. An unset result from readStatement skips the insert.
        if (found && !found->next()) {
            // Releases the open result before the same table is written to.
            found->finish();
            writeStatement(QStringLiteral("INSERT INTO InformationSources (InformationSourceID, "
                                          "Name) VALUES (0, :param0);"),
                           {QStringLiteral("Individual Records only")});
        }
    } catch (const TDatabaseError &) {
        // Reported; the source itself is still written.
    }

    // A user's date, in local time; a source without a date keeps none.
    const TRezuzDate &date = source.UpdateDate();
    // The empty QVariant is bound as SQL NULL in the insert, and the update path below tests for
    // it.
    const QVariant updateDate = date.isNull() || date.certainty().contains(dcNoDate)
                                    ? QVariant()
                                    : QVariant(dbDateTimeText(date.AsDateTime()));

    // An id of -1 marks a source not yet stored. Its row is inserted whole, so psi plays no part
    // on this path.
    if (source.PedigreeSourceID() == -1) {
        try {
            const int sourceID = fModule->nextRecordID(QStringLiteral("PedigreeSourceID"),
                                                       QStringLiteral("PedigreeSources"));
            writeStatement(QStringLiteral("INSERT INTO PedigreeSources (PedigreeSourceID, "
                                          "PedigreeID, UpdateDate, SourceKind, SourceID, "
                                          "OtherSourceID, Comment) VALUES (:param0, :param1, "
                                          ":param2, :param3, :param4, 0, :param5);"),
                           {sourceID,
                            pedigree.DBPedigreeID(),
                            updateDate,
                            int(source.SourceKind()),
                            source.SourceID(),
                            source.Comment()});
            // Set after the insert has succeeded. On an error the source keeps -1 and a later call
            // tries the insert again; once set, later calls take the update path below.
            source.setPedigreeSourceID(sourceID);
        } catch (const TDatabaseError &) {
            // Reported; the source stays unstored.
        }
        return;
    }

    beginUpdate(QStringLiteral("UPDATE PedigreeSources SET "));
    for (int m = 0; m < enumCount<ePedSourceInfo>; ++m) {
        const auto member = ePedSourceInfo(m);
        if (!psi.contains(member))
            continue;
        switch (member) {
        case psiPedigreeSourceID:
            addUpdateStrings(
                QStringLiteral("PedigreeSourceID"), number(source.PedigreeSourceID()), true);
            break;
        case psiPedigreeID:
            addUpdateStrings(QStringLiteral("PedigreeID"), number(pedigree.DBPedigreeID()), true);
            break;
        case psiUpdateDate:
            // NULL must go in as SQL. Passed as text, an empty date would be stored as an empty
            // string and no longer read as missing.
            if (updateDate.isNull())
                addUpdateStrings(QStringLiteral("UpdateDate"), QStringLiteral("NULL"), true);
            else
                addUpdateStrings(QStringLiteral("UpdateDate"), updateDate.toString(), false);
            break;
        case psiSourceKind:
            addUpdateStrings(QStringLiteral("SourceKind"), number(source.SourceKind()), true);
            break;
        case psiSourceID:
            addUpdateStrings(QStringLiteral("SourceID"), number(source.SourceID()), true);
            break;
        case psiOtherSourceID:
            addUpdateStrings(QStringLiteral("OtherSourceID"), number(source.OtherSourceID()), true);
            break;
        case psiComment:
            addUpdateStrings(QStringLiteral("Comment"), source.Comment(), false);
            break;
        }
    }
    runUpdate(QStringLiteral(" WHERE PedigreeSourceID=") + number(source.PedigreeSourceID())
              + QStringLiteral(";"));
}

// Deletes by key, so an id without a row removes nothing and raises no error. A database error is
// swallowed as well, so the caller cannot tell from the return whether the row is gone.
void TPedigreeDBSource::removePedigreeSource(int sourceID)
{
    if (readOnlyUser())
        return;
    try {
        writeStatement(
            QStringLiteral("DELETE FROM PedigreeSources WHERE PedigreeSourceID=:param0;"),
            {sourceID});
    } catch (const TDatabaseError &) {
        // Reported; nothing else to undo.
    }
}
