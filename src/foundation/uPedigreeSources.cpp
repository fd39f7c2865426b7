/*
 * Keeps a pedigree's informants in memory, and reaches the editing dialog and the pedigree
 * database only through objects installed elsewhere. Searches by informant id yield an index, and
 * the index methods check its bounds, so a failed search's -1 becomes null or no action. Adding or
 * editing an informant changes the list alone; only deletion by informant id also calls the
 * database writer.
 */
#include "foundation/uPedigreeSources.h"

#include "foundation/uClock.h"
#include "foundation/uGeneralRoutines.h"

#include <QtGlobal>

#include <utility>

// The date exists from construction on, and setUpdateDate replaces null with an empty date,
// because UpdateDate() and Assign dereference it unchecked.
TPedigreeSourceDetail::TPedigreeSourceDetail()
    : fUpdateDate(std::make_unique<TRezuzDate>())
{}

TPedigreeSourceDetail::~TPedigreeSourceDetail() = default;

void TPedigreeSourceDetail::Assign(const TPedigreeSourceDetail &other)
{
    if (&other == this)
        return;
    // The row id is copied too, so the target then refers to the same database row as `other`.
    fPedigreeSourceID = other.fPedigreeSourceID;
    fPedigreeID = other.fPedigreeID;
    // By value: the caller keeps its entry, and its date, to reuse.
    fUpdateDate->Assign(*other.fUpdateDate);
    fSourceKind = other.fSourceKind;
    fSourceID = other.fSourceID;
    fOtherSourceID = other.fOtherSourceID;
    fComment = other.fComment;
}

void TPedigreeSourceDetail::setUpdateDate(std::unique_ptr<TRezuzDate> value)
{
    fUpdateDate = value ? std::move(value) : std::make_unique<TRezuzDate>();
}

IPedigreeSourceWriter::~IPedigreeSourceWriter() = default;

IPedigreeSourceWriter *pedigreeSourceWriter()
{
    // Looked up afresh on each call, so callers must test for null each time.
    return TScopedInstance<IPedigreeSourceWriter>::installed();
}

TPedigreeSourceDetails::TPedigreeSourceDetails() = default;

TPedigreeSourceDetails::~TPedigreeSourceDetails() = default;

void TPedigreeSourceDetails::Clear()
{
    fSources.clear();
}

int TPedigreeSourceDetails::addSource(std::unique_ptr<TPedigreeSourceDetail> entry)
{
    if (!entry)
        return -1;
    fSources.push_back(std::move(entry));
    return num() - 1;
}

void TPedigreeSourceDetails::deleteSource(int index)
{
    if (index < 0 || index >= num())
        return;
    // Later entries move down one: after deleting index 1, the old index 2 is 1. Pointers to the
    // remaining entries stay valid, since the vector holds only their owners.
    fSources.erase(fSources.begin() + index);
}

TPedigreeSourceDetail *TPedigreeSourceDetails::getSource(int index) const
{
    if (index < 0 || index >= num())
        return nullptr;
    return fSources[size_t(index)].get();
}

bool TPedigreeSourceDetails::setSource(int index, const TPedigreeSourceDetail &entry)
{
    TPedigreeSourceDetail *target = getSource(index);
    if (!target)
        return false;
    target->Assign(entry);
    return true;
}

TPedigreeSourceDetail *TPedigreeSourceDetails::locateDetail(int symbolID) const
{
    return getSource(detailIDFromID(symbolID));
}

// Linear search that compares the id alone, not the source kind. addSource accepts duplicates, and
// the lowest index wins.
int TPedigreeSourceDetails::detailIDFromID(int symbolID) const
{
    for (int i = 0; i < num(); ++i) {
        if (fSources[size_t(i)]->SourceID() == symbolID)
            return i;
    }
    return -1;
}

bool TPedigreeSourceDetails::addSym(
    int pedigreeID, int symbolID, const QString &symbolName, bool &newDetail, int &detailID)
{
    detailID = detailIDFromID(symbolID);
    newDetail = detailID < 0;
    std::unique_ptr<TPedigreeSourceDetail> created;
    // Null for a new informant, as detailID is then -1; the branch below supplies the entry.
    TPedigreeSourceDetail *detail = getSource(detailID);
    if (newDetail) {
        created = std::make_unique<TPedigreeSourceDetail>();
        created->setPedigreeID(pedigreeID);
        created->setSourceKind(pskIndividual);
        created->UpdateDate().setAsDateTime(clockToday());
        created->setSourceID(symbolID);
        // `created` keeps ownership, so any early return frees the new entry before it reaches the
        // list.
        detail = created.get();
    }

    const auto *editor = TScopedInstance<TPedigreeSourceEditor>::installed();
    if (!editor || !editor->edit) {
        qWarning("No dialog is installed to edit an information source.");
        return false;
    }
    // The dialog works on this copy, which leaves an existing entry untouched on Cancel.
    TPedigreeSourceEdit edit;
    edit.symbolName = symbolName;
    edit.comment = detail->Comment();
    edit.permissionGiven = detail->SourceKind() == pskIndPermissionOK;
    if (!editor->edit(edit))
        return false;

    detail->setComment(edit.comment);
    // Any other kind becomes an individual's: the dialog is only ever opened for an individual.
    detail->setSourceKind(edit.permissionGiven ? pskIndPermissionOK : pskIndividual);
    // Only now does a new entry get an index: with three entries already listed, detailID goes
    // from -1 to 3.
    if (created)
        detailID = addSource(std::move(created));
    return true;
}

void TPedigreeSourceDetails::deleteDetail(int symbolID)
{
    const int index = detailIDFromID(symbolID);
    if (index < 0)
        return;
    // The row goes first: should the writer throw, the entry stays and the two still agree.
    if (IPedigreeSourceWriter *writer = pedigreeSourceWriter())
        writer->removePedigreeSource(fSources[size_t(index)]->PedigreeSourceID());
    deleteSource(index);
}

QString TPedigreeSourceDetails::getText(int symbolID) const
{
    const TPedigreeSourceDetail *detail = locateDetail(symbolID);
    if (!detail)
        return QString();
    // Starts with line breaks because it is appended to other text; the colon follows only when
    // there is a comment.
    QString text = QStringLiteral("\r\n\r\nA source of information about the pedigree");
    if (!detail->Comment().isEmpty())
        text += QStringLiteral(":\r\n") + wrapText(detail->Comment());
    return text;
}
