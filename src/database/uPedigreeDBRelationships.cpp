// Writers of partnerships and of the positions of moved objects: a partnership found by its
// couple, inserted or updated column by column, removed with its children's parent links, all of
// a family's partnerships written again, and the position of an annotation, the disease key or
// an individual, and the positions of a whole family.

#include "database/uInsertCommand.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uWholeDigits.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Read only for a reason of the family itself (opened so, partial, plastic): the user's rights
// are asked apart, since a user who may only read still moves objects in memory.
bool familyReadOnly(const TPedigree &pedigree)
{
    return pedigree.IsTruelyReadOnly() || pedigree.IsTemporarilyReadOnly()
           || pedigree.IsPartialPedigree() || pedigree.IsPlasticPedigree();
}

// The individual's row id in the pedigree database; nothing without an individual or a row.
std::optional<int> storedID(const TSymbol *sym)
{
    if (!sym)
        return std::nullopt;
    bool ok = false;
    const int id = sym->getDBID(PedigreeDB).toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// The partnership type, plus 10000 for a partnership that is only possible.
QString marriageTypeText(const TRelationship &relationship)
{
    return QString::number(int(relationship.partnershipType())
                           + (relationship.isPossibleRelationship() ? 10000 : 0));
}

// The comments with the line colour behind "||", as the loader splits them. The colour is
// written without sign, so every colour reads back as written.
QString commentsWithColour(const TRelationship &relationship)
{
    return relationship.Comments() + QStringLiteral("||")
           + QString::number(quint32(relationship.LineColour()));
}

// The text, first set to one blank in memory when it is empty (the column is never left '').
QString blankWhenEmpty(const QString &text, const std::function<void(const QString &)> &set)
{
    if (!text.isEmpty())
        return text;
    set(QStringLiteral(" "));
    return QStringLiteral(" ");
}

[[noreturn]] void throwCommitFailed(TDataConnection *connection, const char *what)
{
    if (connection)
        showDBErrors(connection->connection());
    throw TDatabaseError(what);
}

} // namespace

// ---- Partnerships ----

void TPedigreeDBSource::saveRelationship(setRelInfo piIn,
                                         TRelationship &relationship,
                                         TPedigree &pedigree,
                                         QStringList *outList)
{
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fModule || !fPedigreeConnection)
        return;

    const std::optional<int> mumID = storedID(relationship.Mum());
    const std::optional<int> dadID = storedID(relationship.Dad());

    // A partnership not yet stored may have the row of its couple already. One of a single
    // partner takes only a row without the other partner, never another partnership's.
    if (relationship.PedigreeDBID() == -1) {
        QString where;
        QVariantList values;
        if (mumID && dadID) {
            where = QStringLiteral("(((Relationships.Spouse1)=:param0) AND "
                                   "((Relationships.Spouse2)=:param1)) OR "
                                   "(((Relationships.Spouse1)=:param2) AND "
                                   "((Relationships.Spouse2)=:param3))");
            values = {*mumID, *dadID, *dadID, *mumID};
        } else if (mumID) {
            where = QStringLiteral("((Relationships.Spouse1=:param0) AND (Relationships.Spouse2 IS "
                                   "NULL)) OR ((Relationships.Spouse2=:param1) AND "
                                   "(Relationships.Spouse1 IS NULL))");
            values = {*mumID, *mumID};
        } else if (dadID) {
            where = QStringLiteral("((Relationships.Spouse2=:param0) AND (Relationships.Spouse1 IS "
                                   "NULL)) OR ((Relationships.Spouse1=:param1) AND "
                                   "(Relationships.Spouse2 IS NULL))");
            values = {*dadID, *dadID};
        } else {
            return; // neither partner is stored: nothing to write
        }
        std::optional<QSqlQuery> rows =
            readStatement(QStringLiteral("SELECT * FROM Relationships WHERE ") + where, values);
        if (!rows)
            throw TDatabaseError("The partnership could not be looked up.");
        if (rows->next())
            relationship.setPedigreeDBID(
                intFromField(rows->record().value(QStringLiteral("RelationshipID")), -1));
    }

    if (relationship.PedigreeDBID() == -1) {
        const int key = fModule->nextRecordID(QStringLiteral("RelationshipID"),
                                              QStringLiteral("Relationships"));
        TDBCommand &command = dbCommand();
        command.resetStrings();
        const auto text = [&command](const char *name, const QString &value) {
            command.addStrings(QString::fromLatin1(name), value, true, true);
        };
        const auto number = [&command](const char *name, const QString &value) {
            command.addStrings(QString::fromLatin1(name), value, false, true);
        };
        const auto oneOrZero = [](bool value) {
            return value ? QStringLiteral("1") : QStringLiteral("0");
        };
        text("RelationshipID", QString::number(key));
        text("pedigreeID", QString::number(pedigree.DBPedigreeID()));
        text("relationshipType", QString::number(int(relationship.lineType())));
        if (mumID)
            text("Spouse1", QString::number(*mumID));
        if (dadID)
            text("Spouse2", QString::number(*dadID));
        number("NoIssue", oneOrZero(relationship.Noissue()));
        text("NoIssueReason", relationship.NoIssueReason());
        number("MarriageType", marriageTypeText(relationship));
        number("Informal", oneOrZero(relationship.isInformal()));
        number("Consanguineous", oneOrZero(relationship.Consanguineous()));
        text("UserMarriageID", relationship.name());
        text("Comments", commentsWithColour(relationship));
        number("XShift", QString::number(relationship.descentMove()));
        number("YShift", QString::number(relationship.sibLineMove()));
        number("PRSRelID", QString::number(relationship.PRSChildID()));
        const std::optional<TInsertStatement> insert =
            command.statement(QStringLiteral("Relationships"));
        command.resetStrings();
        if (!insert)
            throw TDatabaseError(command.errorString().toStdString());
        writeStatement(insert->sql, insert->values, outList);
        // The key is the partnership's only once its row is written (or collected).
        relationship.setPedigreeDBID(key);
        if (!outList)
            pedigree.setDBUpdated(true);
        pedigree.setWasUpdated(true);
        return;
    }

    if (piIn.isEmpty())
        return;
    beginUpdate(QStringLiteral("UPDATE Relationships SET "));
    bool marriageTypeWritten = false;
    bool commentsWritten = false;
    for (int i = 0; i < enumCount<eRelInfo>; ++i) {
        const eRelInfo member = eRelInfo(i);
        if (!piIn.contains(member))
            continue;
        switch (member) {
        case riRelType:
            addUpdateStrings(QStringLiteral("relationshipType"),
                             QString::number(int(relationship.lineType())),
                             true);
            break;
        case riNoIssue:
            addUpdateStrings(QStringLiteral("NoIssue"), flagText(relationship.Noissue()), true);
            break;
        case riNoIssueReason:
            addUpdateStrings(
                QStringLiteral("NoIssueReason"),
                blankWhenEmpty(relationship.NoIssueReason(),
                               [&](const QString &v) { relationship.setNoIssueReason(v); }),
                false);
            break;
        case riMarriageType:
        case riPossible:
            if (!marriageTypeWritten)
                addUpdateStrings(
                    QStringLiteral("MarriageType"), marriageTypeText(relationship), true);
            marriageTypeWritten = true;
            break;
        case riInformal:
            addUpdateStrings(QStringLiteral("Informal"), flagText(relationship.isInformal()), true);
            break;
        case riConsanguineous:
            addUpdateStrings(
                QStringLiteral("Consanguineous"), flagText(relationship.Consanguineous()), true);
            break;
        case riXShift:
            addUpdateStrings(
                QStringLiteral("XShift"), QString::number(relationship.descentMove()), true);
            break;
        case riYShift:
            addUpdateStrings(
                QStringLiteral("YShift"), QString::number(relationship.sibLineMove()), true);
            break;
        case riUserMarriageID:
            addUpdateStrings(QStringLiteral("UserMarriageID"),
                             blankWhenEmpty(relationship.name(),
                                            [&](const QString &v) { relationship.setName(v); }),
                             false);
            break;
        case riComments:
        case riColour:
            if (!commentsWritten) {
                blankWhenEmpty(relationship.Comments(),
                               [&](const QString &v) { relationship.setComments(v); });
                addUpdateStrings(
                    QStringLiteral("Comments"), commentsWithColour(relationship), false);
            }
            commentsWritten = true;
            break;
        }
    }
    if (fNumStringsAdded == 0)
        return;
    runUpdate(QStringLiteral(" WHERE RelationshipID=")
                  + QString::number(relationship.PedigreeDBID()) + QStringLiteral(";"),
              outList);
    if (!outList)
        pedigree.setDBUpdated(true);
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::saveCoupleOrder(TPedigree &pedigree, const TRelationship &relationship)
{
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fPedigreeConnection
        || relationship.PedigreeDBID() == -1)
        return;
    const std::optional<int> mumID = storedID(relationship.Mum());
    const std::optional<int> dadID = storedID(relationship.Dad());
    if (!mumID || !dadID)
        return;
    writeStatement(QStringLiteral("UPDATE Relationships SET Spouse1=:param0, Spouse2=:param1 "
                                  "WHERE RelationshipID=:param2;"),
                   {*mumID, *dadID, relationship.PedigreeDBID()});
    pedigree.setDBUpdated(true);
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::removeRelationship(TPedigree &pedigree, TRelationship &relationship)
{
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fPedigreeConnection)
        return;
    if (relationship.PedigreeDBID() == -1)
        return;

    // The children lose their parents, in memory and in their rows, in the transaction that
    // deletes the partnership; a failure puts the parents back in memory too.
    struct TFormerParents
    {
        TSymbol *child;
        int mum;
        int dad;
    };
    std::vector<TFormerParents> former;
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (TSymbol *child = relationship.getChild(i))
            former.push_back({child, child->MumID(), child->DadID()});

    TWriteTransaction transaction(*this);
    try {
        for (const TFormerParents &each : former) {
            each.child->setMumID(-1);
            each.child->setDadID(-1);
            if (storedID(each.child)) // a child without a row has nothing to update
                saveIndDetail(setSymInfo{siMum, siDad}, *each.child, pedigree);
        }
        writeStatement(QStringLiteral("DELETE FROM Relationships WHERE RelationshipID=:param0;"),
                       {relationship.PedigreeDBID()});
        if (!transaction.commit())
            throwCommitFailed(fPedigreeConnection, "The partnership could not be removed.");
    } catch (const TDatabaseError &) {
        transaction.rollback();
        for (const TFormerParents &each : former) {
            each.child->setMumID(each.mum);
            each.child->setDadID(each.dad);
        }
        throw;
    }
    pedigree.setDBUpdated(true);
    pedigree.setWasUpdated(true);
}

void TPedigreeDBSource::restoreRelationships(TPedigree &pedigree)
{
    if (pedigree.IsReadOnlyPedigree() || readOnlyUser() || !fPedigreeConnection)
        return;

    // Every partnership is written as new, also one that still carries the id of a row
    // deleted here; a failure leaves the rows and the ids as they were.
    std::vector<std::pair<TRelationship *, int>> formerIDs;
    for (int i = 0; i < pedigree.numRelationships(); ++i)
        if (TRelationship *relationship = pedigree.getRelationship(i))
            formerIDs.emplace_back(relationship, relationship->PedigreeDBID());

    TWriteTransaction transaction(*this);
    try {
        writeStatement(QStringLiteral("DELETE FROM Relationships WHERE PedigreeID=:param0;"),
                       {pedigree.DBPedigreeID()});
        for (const auto &[relationship, id] : formerIDs) {
            relationship->setPedigreeDBID(-1);
            saveRelationship(setRelInfo{}, *relationship, pedigree, nullptr);
        }
        if (!transaction.commit())
            throwCommitFailed(fPedigreeConnection, "The partnerships could not be written again.");
    } catch (const TDatabaseError &) {
        transaction.rollback();
        for (const auto &[relationship, id] : formerIDs)
            relationship->setPedigreeDBID(id);
        throw;
    }
    pedigree.setDBUpdated(true);
    pedigree.setWasUpdated(true);
}

// ---- Positions ----

void TPedigreeDBSource::savePosition(TScreenObject &item, TPedigree &pedigree)
{
    if (familyReadOnly(pedigree))
        return;
    auto *key = dynamic_cast<TManifestations *>(&item);
    // The disease key keeps its own position; every other object the base's.
    const TPoint position = key ? TPoint{key->posX(), key->posY()} : item.position();
    if (position.X == item.originalPosition().X && position.Y == item.originalPosition().Y)
        return;
    const TPoint stored = item.originalPosition();
    item.setOriginalPosition(position);
    if (readOnlyUser() || !fPedigreeConnection)
        return; // moved in memory only

    QString where;
    try {
        if (auto *annotation = dynamic_cast<TAnnotation *>(&item)) {
            // Positions are stored as at origin zero.
            const TDrawingOriginScope atZero(0, 0);
            beginUpdate(QStringLiteral("UPDATE pedigreeObjects SET "));
            addUpdateStrings(QStringLiteral("pX"), QString::number(annotation->pX()), true);
            addUpdateStrings(QStringLiteral("pY"), QString::number(annotation->pY()), true);
            addUpdateStrings(QStringLiteral("x0"), QString::number(annotation->x0()), true);
            addUpdateStrings(QStringLiteral("y0"), QString::number(annotation->y0()), true);
            addUpdateStrings(QStringLiteral("x1"), QString::number(annotation->x1()), true);
            addUpdateStrings(QStringLiteral("y1"), QString::number(annotation->y1()), true);
            where = QStringLiteral(" WHERE ObjectID=") + QString::number(annotation->PedigreeDBID())
                    + QStringLiteral(";");
        } else if (key) {
            beginUpdate(QStringLiteral("UPDATE pedigrees SET "));
            addUpdateStrings(
                QStringLiteral("manifestationsBoxLeft"), QString::number(key->posX()), true);
            addUpdateStrings(
                QStringLiteral("manifestationsBoxTop"), QString::number(key->posY()), true);
            if (dbHasColumn("Pedigrees", "ManifLockToSymbol")) {
                addUpdateStrings(QStringLiteral("ManifLockToSymbol"),
                                 QString::number(key->anchorToSymbol()),
                                 false);
                addUpdateStrings(
                    QStringLiteral("ManifLockXDev"), QString::number(key->anchorXDev()), false);
                addUpdateStrings(
                    QStringLiteral("ManifLockYDev"), QString::number(key->anchorYDev()), false);
            }
            where = QStringLiteral(" WHERE PedigreeID=") + QString::number(pedigree.DBPedigreeID())
                    + QStringLiteral(";");
        } else if (auto *sym = dynamic_cast<TSymbol *>(&item)) {
            const std::optional<int> id = storedID(sym);
            if (!id || *id < 1)
                return;
            beginUpdate(QStringLiteral("UPDATE individuals SET "));
            addUpdateStrings(QStringLiteral("pX"), QString::number(sym->col()), true);
            addUpdateStrings(QStringLiteral("pY"), QString::number(sym->row()), true);
            where = QStringLiteral(" WHERE InternalIndividualID=") + QString::number(*id)
                    + QStringLiteral(";");
        } else {
            return; // no other object keeps a position of its own
        }
    } catch (const std::exception &) {
        return; // the values could not be taken: nothing runs
    }
    try {
        runUpdate(where);
    } catch (...) {
        // The row still holds the place before: the same move, tried again, is written.
        item.setOriginalPosition(stored);
        throw;
    }
    pedigree.setWasUpdated(true);
}

void saveFamilyPositions(TPedigreeDBSource &source, TPedigree &pedigree)
{
    if (familyReadOnly(pedigree))
        return;
    // The individuals that moved and have a row to write; the others move in memory only.
    const bool writing = !source.readOnlyUser() && source.pedigreeConnection();
    std::vector<std::pair<int, TSymbol *>> moved;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol *sym = pedigree.getSymbol(i);
        if (!sym
            || (sym->position().X == sym->originalPosition().X
                && sym->position().Y == sym->originalPosition().Y))
            continue;
        const std::optional<int> id = writing ? storedID(sym) : std::nullopt;
        if (id && *id >= 1)
            moved.emplace_back(*id, sym);
        else
            sym->setOriginalPosition(sym->position());
    }
    // In the order of their ids, so that each statement's CASE can go by ranges of them.
    std::stable_sort(moved.begin(), moved.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    for (std::size_t first = 0; first < moved.size(); first += kPositionsPerStatement) {
        const std::size_t end = std::min(moved.size(), first + kPositionsPerStatement);
        if (end - first == 1) {
            source.savePosition(*moved[first].second, pedigree);
            continue;
        }
        // UPDATE individuals SET pX = CASE InternalIndividualID WHEN id THEN col ... END,
        // pY = CASE ... END WHERE InternalIndividualID IN (ids): the numbers are written in. A
        // CASE compares its WHENs one by one for every row, so past kPositionsInOneCase the
        // WHENs go in runs of ascending ids, each under a WHEN on the run's last id.
        std::string columns;
        std::string rows;
        std::string ids;
        const bool inRuns = end - first > kPositionsInOneCase;
        for (std::size_t run = first; run < end; run += kPositionsInOneCase) {
            const std::size_t runEnd = std::min(end, run + kPositionsInOneCase);
            if (inRuns) {
                std::string opening = " ELSE CASE InternalIndividualID";
                if (runEnd != end) {
                    opening = " WHEN InternalIndividualID <= ";
                    appendWholeNumber(opening, moved[runEnd - 1].first);
                    opening += " THEN CASE InternalIndividualID";
                }
                columns += opening;
                rows += opening;
            }
            for (std::size_t i = run; i < runEnd; ++i) {
                std::string id;
                appendWholeNumber(id, moved[i].first);
                columns += " WHEN ";
                columns += id;
                columns += " THEN ";
                appendWholeNumber(columns, moved[i].second->col());
                rows += " WHEN ";
                rows += id;
                rows += " THEN ";
                appendWholeNumber(rows, moved[i].second->row());
                if (i != first)
                    ids += ", ";
                ids += id;
            }
            if (inRuns) {
                columns += " END";
                rows += " END";
            }
        }
        const char *opening = inRuns ? " = CASE" : " = CASE InternalIndividualID";
        const std::string statement = "UPDATE individuals SET pX" + (opening + columns)
                                      + " END, pY" + opening + rows
                                      + " END WHERE InternalIndividualID IN (" + ids + ");";
        source.writeStatement(
            QString::fromLatin1(statement.data(), qsizetype(statement.size())));
        for (std::size_t i = first; i < end; ++i)
            moved[i].second->setOriginalPosition(moved[i].second->position());
        pedigree.setWasUpdated(true);
    }
    for (int i = 0; i < pedigree.numAnnotations(); ++i)
        if (TAnnotation *annotation = pedigree.getAnnotation(i))
            source.savePosition(*annotation, pedigree);
    source.savePosition(Manifestations(), pedigree);
}
