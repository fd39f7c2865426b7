/*
 * Supplies the neutral base behaviour of pedigree sources, the ordered list that picks a source by
 * input code, tolerant readers for database values, and the grouping of a pedigree's symbols into
 * nuclear families. Sources enter a shared list when constructed and leave it when destroyed,
 * which lets a pedigree about to be freed be cleared from all of them. For the graph,
 * createFamilies must run first to fill the families; the cursor methods then walk them, and
 * extractParentsWithoutParents empties some of their parent places.
 */
#include "database/interfaces.h"

#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uRezuzDate.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlField>

#include <algorithm>
#include <utility>

namespace {

// Every source alive, so that a pedigree being freed can be taken from all of them.
std::vector<TPedigreeSources *> &liveSources()
{
    // Made at first use, so a source constructed during static initialisation in another file
    // finds the list ready.
    static std::vector<TPedigreeSources *> sources;
    return sources;
}

} // namespace

IpedigreeSources::~IpedigreeSources() = default;
IPedigreeIndividual::~IPedigreeIndividual() = default;

// ---- TPedigreeSources ----

TPedigreeSources::TPedigreeSources(QObject *ownParent)
    : fParent(ownParent)
{
    liveSources().push_back(this);
}

TPedigreeSources::~TPedigreeSources()
{
    auto &sources = liveSources();
    // Without this removal, forgetPedigree would later read and write through a pointer to a
    // destroyed source.
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
}

void TPedigreeSources::forgetPedigree(const TPedigree *pedigree)
{
    if (!pedigree)
        return;
    // Just the address is compared. A source left with the old address could otherwise take a new
    // pedigree at the same place in memory for its base.
    for (TPedigreeSources *source : liveSources()) {
        if (source->fBasePedigree == pedigree)
            source->fBasePedigree = nullptr;
    }
}

int TPedigreeSources::getPedigree(int /*inputType*/,
                                  TPedigree &pedigree,
                                  QString & /*addPedInfo*/,
                                  const TCheckDBPedigree & /*checkDBPed*/,
                                  bool &manifestationBoxSet,
                                  bool /*appending*/)
{
    manifestationBoxSet = false;
    pedigree.setPedigreeNumber(QString());
    pedigree.setName(QString());
    // A family read is made by the user reading it, whatever family the object held before;
    // a source that knows another author says so after this.
    pedigree.setCreatedBy(currentUser().Name());
    pedigree.setCreatorUserCode(currentUser().userID());
    // Read once, so that both dates agree even when the call runs over midnight.
    const QDate today = clockNow().date();
    auto created = std::make_unique<TRezuzDate>();
    created->setAsDateTime(today);
    // Two date objects are made, since each is moved into the pedigree and cannot serve twice.
    pedigree.setDateCreated(std::move(created));
    auto taken = std::make_unique<TRezuzDate>();
    taken->setAsDateTime(today);
    pedigree.setDatePedigreeTaken(std::move(taken));
    return -1;
}

bool TPedigreeSources::savePedigree(TPedigree & /*pedigree*/, bool /*Update*/)
{
    return false;
}

bool TPedigreeSources::actionsVersionNumber(int /*num*/)
{
    // Because of this answer, sourceFor passes over a source that does not override the method.
    return false;
}

bool TPedigreeSources::installSource(QString & /*menuItem*/, TSourceMenuHandler & /*proc*/)
{
    return false;
}

void TPedigreeSources::closeConnections() {}

bool TPedigreeSources::wasDataSource()
{
    return false;
}

void TPedigreeSources::getMenuActions(TPedigree * /*pedigree*/,
                                      int &numMenuActions,
                                      QList<QAction *> & /*items*/)
{
    // The count is an output and is set even with no entries; the list of items is left as it
    // came.
    numMenuActions = 0;
}

void TPedigreeSources::itemClick(QObject * /*sender*/) {}

void TPedigreeSources::refreshSymbol(TSymbol & /*sym*/, TPedigree & /*pedigree*/) {}

void TPedigreeSources::addSymbol(TSymbol & /*sym*/, TPedigree & /*pedigree*/) {}

bool TPedigreeSources::connectionIsAvailable()
{
    return false;
}

bool TPedigreeSources::locatePedigree(const QString & /*ID*/, bool &isLocked)
{
    // Written although nothing was found, so the caller does not read an unset flag.
    isLocked = false;
    return false;
}

// ---- TTemporaryPedigree ----

TTemporaryPedigree::TTemporaryPedigree()
    : fPedigree(std::make_unique<TPedigree>())
{}

TTemporaryPedigree::~TTemporaryPedigree()
{
    // Runs before the member is destroyed, so the sources drop the address while the pedigree
    // still exists.
    TPedigreeSources::forgetPedigree(fPedigree.get());
}

// ---- TPedigreeSourcesList ----

int TPedigreeSourcesList::Add(TPedigreeSources *source)
{
    fItems.push_back(source);
    return Count() - 1;
}

int TPedigreeSourcesList::Remove(TPedigreeSources *source)
{
    // Takes out the first occurrence. Add does not reject duplicates, so a source added twice is
    // still listed once afterwards.
    const int index = IndexOf(source);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
    return index;
}

int TPedigreeSourcesList::IndexOf(const TPedigreeSources *source) const
{
    const auto it = std::find(fItems.begin(), fItems.end(), source);
    return it == fItems.end() ? -1 : int(it - fItems.begin());
}

void TPedigreeSourcesList::Insert(int index, TPedigreeSources *source)
{
    // With three sources, 7 becomes 3 and appends, and -2 becomes 0 and goes to the front. An
    // unclamped value would make an iterator outside the vector.
    index = std::clamp(index, 0, Count());
    fItems.insert(fItems.begin() + index, source);
}

TPedigreeSources *TPedigreeSourcesList::getItem(int index) const
{
    return index >= 0 && index < Count() ? fItems[std::size_t(index)] : nullptr;
}

TPedigreeSources *TPedigreeSourcesList::sourceFor(int inputType) const
{
    // Registration order decides when two sources accept the same code; null entries are skipped.
    for (TPedigreeSources *source : fItems) {
        if (source && source->actionsVersionNumber(inputType))
            return source;
    }
    return nullptr;
}

// ---- Field readers ----

double dateFromField(const QVariant &field)
{
    if (field.isNull())
        return 0;
    QDateTime value;
    // Native date values need no parsing. A plain date becomes the first moment of its day, which
    // startOfDay finds even where a clock change skips midnight.
    if (field.metaType().id() == QMetaType::QDateTime)
        value = field.toDateTime();
    else if (field.metaType().id() == QMetaType::QDate)
        value = field.toDate().startOfDay();
    else {
        const QString text = field.toString().trimmed();
        // A text without a time cannot match the forms with one; parsing a form is dear, and
        // a family's rows hold thousands of dates.
        const bool withTime = text.contains(QLatin1Char(':'));
        for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            // The length tells the forms apart: the plain date has exactly 10 characters, the two
            // with a time have 19. So 2024-03-05 goes straight to the last form, while 2024-03-05
            // 14:30:00 is tried with the first.
            if (!withTime && qstrlen(format) > 10)
                continue;
            value = QDateTime::fromString(text, QLatin1String(format));
            if (value.isValid())
                break;
        }
        // The older stored form: the workstation's short date, with or without a time.
        if (!value.isValid())
            value = QLocale::system().toDateTime(text, QLocale::ShortFormat);
        // Reading a date with a time fails on a short date alone, so that is tried last. An
        // invalid date gives an invalid start of day, which ends as 0 below.
        if (!value.isValid())
            value = QLocale::system().toDate(text, QLocale::ShortFormat).startOfDay();
    }
    // Text that no form could read gives 0, the same answer as a null field, so a caller cannot
    // tell the two apart.
    return value.isValid() ? qDateTimeToDateTime(value) : 0;
}

double dateFromField(const QSqlField &field)
{
    return dateFromField(field.value());
}

int intFromField(const QVariant &field, int defaultValue)
{
    if (field.isNull())
        return defaultValue;
    // A whole number as the drivers give integer columns: its text would read back the same.
    const auto inRange = [defaultValue](auto value) {
        // The comparison is made without converting first: 3000000000 is beyond a 32-bit int and
        // gives defaultValue, not a wrapped negative number.
        return std::in_range<int>(value) ? int(value) : defaultValue;
    };
    switch (field.metaType().id()) {
    case QMetaType::Int:
        return field.toInt();
    case QMetaType::UInt:
        return inRange(field.toUInt());
    case QMetaType::LongLong:
        return inRange(field.toLongLong());
    case QMetaType::ULongLong:
        return inRange(field.toULongLong());
    default:
        break;
    }
    // Other types are judged by their text: " 42 " gives 42 and a double of 2.0 reads as "2" and
    // gives 2, but 2.5 or a boolean's "true" gives defaultValue.
    bool ok = false;
    const int value = field.toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

int intFromField(const QSqlField &field, int defaultValue)
{
    return intFromField(field.value(), defaultValue);
}

QString stringFromField(const QVariant &field)
{
    if (field.isNull())
        return QString();
    // A text column's value is its text: no conversion to look up.
    if (field.metaType().id() == QMetaType::QString)
        return *static_cast<const QString *>(field.constData());
    // Numbers, dates and the like are converted by QVariant; a type it cannot convert gives the
    // empty text.
    return field.toString();
}

QString stringFromField(const QSqlField &field)
{
    return stringFromField(field.value());
}

// ---- TPGFamily ----

void TPGFamily::addChild(TPedigreeIndividualRef child)
{
    fChildren.push_back(std::move(child));
}

TPedigreeIndividualRef TPGFamily::getchild(int index) const
{
    return index >= 0 && index < numChildren() ? fChildren[std::size_t(index)] : nullptr;
}

// ---- TPGFamilies ----

TPGFamilies::TPGFamilies() = default;
TPGFamilies::~TPGFamilies() = default;

TPGFamily *TPGFamilies::firstFamily()
{
    // The cursor is left alone here; with no families nextFamily answers null wherever it stands.
    if (families.empty())
        return nullptr;
    fCursor = 1;
    return families.front().get();
}

TPGFamily *TPGFamilies::nextFamily()
{
    // The cursor starts at 0, so without a call to firstFamily the walk still begins at the first
    // family. It is an index, so families appended during a walk are reached too.
    if (fCursor >= families.size())
        return nullptr;
    return families[fCursor++].get();
}

namespace {

// The callback makes the individual. The result stays null when the index has no symbol, when
// there is no callback, or when the callback sets nothing.
TPedigreeIndividualRef wrap(const TPedigree &pedigree, int index, const indFunc &individualRec)
{
    TPedigreeIndividualRef individual;
    TSymbol *symbol = pedigree.getSymbol(index);
    if (symbol && individualRec)
        individualRec(symbol, index, individual);
    return individual;
}

// An empty family parent stands only for "no parent"; a filled one for its own index.
bool parentMatches(const TPedigreeIndividualRef &parent, int id)
{
    return parent ? id != -1 && parent->ID() == id : id == -1;
}

// The index of a visible parent, else -1.
int visibleParent(const TPedigree &pedigree, int id)
{
    const TSymbol *parent = id == -1 ? nullptr : pedigree.getSymbol(id);
    return parent && parent->visible() ? id : -1;
}

} // namespace

// The match ids search the stored families; mother and father fill a new one when the search finds
// none. With visible parents 2 and 3, child 7 finds no family and appends one, and child 8 of the
// same parents then joins it.
void TPGFamilies::place(const TPedigree &pedigree,
                        int child,
                        int matchMother,
                        int matchFather,
                        int mother,
                        int father,
                        const indFunc &individualRec)
{
    // A couple without children comes with -1 and skips the search, so it gets a family of its
    // own.
    if (child != -1) {
        for (const auto &family : families) {
            if (parentMatches(family->mother, matchMother)
                && parentMatches(family->father, matchFather)) {
                family->addChild(wrap(pedigree, child, individualRec));
                return;
            }
        }
    }
    auto family = std::make_unique<TPGFamily>();
    if (mother != -1)
        family->mother = wrap(pedigree, mother, individualRec);
    if (father != -1)
        family->father = wrap(pedigree, father, individualRec);
    if (child != -1)
        family->addChild(wrap(pedigree, child, individualRec));
    families.push_back(std::move(family));
}

void TPGFamilies::createFamilies(const TPedigree &pedigree, const indFunc &individualRec)
{
    // Symbols are taken in index order, which fixes the order of the families and of the children
    // in each.
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        // One recorded parent is enough to make a family. A symbol with neither can still enter
        // the graph as a parent or partner.
        if (!symbol || symbol->isDeleted() || (symbol->MumID() == -1 && symbol->DadID() == -1))
            continue;
        place(pedigree,
              i,
              symbol->MumID(),
              symbol->DadID(),
              visibleParent(pedigree, symbol->MumID()),
              visibleParent(pedigree, symbol->DadID()),
              individualRec);
    }

    // Couples without children: the woman is the mother, whichever partner she is.
    const TNoIssueRelationshipList &couples = pedigree.noIssueRelationshipList;
    // Runs after the children, so these families follow those made above.
    for (int i = 0; i < couples.getNumInList(); ++i) {
        const TNoIssueRelationship *couple = couples.getRelationship(i);
        if (!couple)
            continue;
        // A partner without a symbol becomes -1, so the sex tests below read symbols that exist.
        const int id1 = pedigree.getSymbol(couple->partner1()) ? couple->partner1() : -1;
        const int id2 = pedigree.getSymbol(couple->partner2()) ? couple->partner2() : -1;
        int mother = -1;
        int father = -1;
        // The second partner's sex decides and the first takes the other place. Partners 4 (male)
        // and 9 (female) give mother 9 and father 4, and so does the pair stored as 9 and 4. If
        // the first is absent, its place stays -1.
        if (id2 != -1 && pedigree.getSymbol(id2)->sex() == female) {
            mother = id2;
            father = id1;
        } else if (id2 != -1) {
            mother = id1;
            father = id2;
        } else if (id1 != -1) {
            // Just the first partner exists here; any sex but male goes in the mother's place.
            if (pedigree.getSymbol(id1)->sex() == male)
                father = id1;
            else
                mother = id1;
        } else {
            continue;
        }
        place(pedigree, -1, -1, -1, mother, father, individualRec);
    }
}

void TPGFamilies::extractParentsWithoutParents(const TPedigree &pedigree,
                                               std::vector<TUnprocessedParent> *list)
{
    if (!list)
        return;
    list->clear();
    // The recorded ids are tested, so a symbol whose parents are hidden does not count as a
    // founder.
    const auto isFounder = [](const TSymbol &symbol) {
        return symbol.MumID() == -1 && symbol.DadID() == -1;
    };
    for (const auto &family : families) {
        // Families with an empty place are passed over, so a second call on the same families
        // finds nothing and leaves the list empty. Use the entries before calling again.
        if (!family->mother || !family->father)
            continue;
        // Read before the resets below, since a reset may free the individual that answers the id.
        const int motherID = family->mother->ID();
        const int fatherID = family->father->ID();
        const TSymbol *mother = motherID < 0 ? nullptr : pedigree.getSymbol(motherID);
        const TSymbol *father = fatherID < 0 ? nullptr : pedigree.getSymbol(fatherID);
        if (!mother || !father)
            continue;
        const bool motherFounder = isFounder(*mother);
        const bool fatherFounder = isFounder(*father);
        // Nothing happens when both parents are founders or neither is. If mother 5 is a founder
        // and father 2 is not, the mother's place is emptied and the entry is 2, 5, female: the
        // parent who stays, the one taken out, and the sex of the latter.
        if (motherFounder && !fatherFounder) {
            family->mother.reset();
            list->emplace_back(fatherID, motherID, female);
        } else if (fatherFounder && !motherFounder) {
            family->father.reset();
            list->emplace_back(motherID, fatherID, male);
        }
    }
}
