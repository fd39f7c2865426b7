#include "sources/uSourceChecks.h"

#include "database/interfaces.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"

#include <QSqlRecord>

#include <array>
#include <cstdint>

namespace sources {

namespace {

/**
 * Where a column name was last found. Rows of one statement share their field names (the
 * same string data), so a row whose field at that place is the very string found there, in a
 * record of as many fields, has the layout of the row the name was looked up in: its first
 * matching field is at the same place. The kept name holds the string, so its data cannot be
 * freed and reused by another layout.
 */
struct TFoundColumn
{
    const char *name = nullptr;
    qsizetype fields = -1;
    int at = -1;
    QString fieldName;
};

int columnIndex(const QSqlRecord &row, const char *name)
{
    constexpr std::size_t kSlots = 64;
    thread_local std::array<TFoundColumn, kSlots> found;
    TFoundColumn &slot = found[(reinterpret_cast<std::uintptr_t>(name) >> 3) % kSlots];
    if (slot.name == name && slot.fields == row.count() && slot.at >= 0) {
        const QString here = row.fieldName(slot.at);
        if (here.constData() == slot.fieldName.constData() && here.size() == slot.fieldName.size())
            return slot.at;
    }
    const int at = row.indexOf(QLatin1String(name));
    if (at >= 0)
        slot = TFoundColumn{name, row.count(), at, row.fieldName(at)};
    return at;
}

} // namespace

QVariant column(const QSqlRecord &row, const char *name)
{
    const int at = columnIndex(row, name);
    return at < 0 ? QVariant() : row.value(at);
}

QString text(const QSqlRecord &row, const char *name)
{
    return stringFromField(column(row, name));
}

bool flag(const QSqlRecord &row, const char *name)
{
    return intFromField(column(row, name), 0) != 0;
}

bool refuseReadOnlyUser(const QString &title)
{
    if (currentUser().canWritePedigree())
        return false;
    showMessageDialog(title, kReadOnlyUser, QString(), cbOK, 0, tiError);
    return true;
}

int refuseCodeWithoutFamily(int inputType)
{
    showMessageDialog(QStringLiteral("Loading pedigree"),
                      QStringLiteral("Input type %1 names no family to load.").arg(inputType),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return -1;
}

TRowMessages::TRowMessages(QString title)
    : fTitle(std::move(title))
{}

TRowMessages::~TRowMessages()
{
    showGathered();
}

void TRowMessages::add(const QString &message, const QString &detail)
{
    ++fCount;
    if (fCount == 1) {
        showMessageDialog(fTitle, message, detail, cbOK, 0, tiWarning);
        return;
    }
    if (fGathered.size() < kShownAtEnd)
        fGathered.append(detail.isEmpty() ? message : message + QStringLiteral(": ") + detail);
}

void TRowMessages::showGathered()
{
    if (fCount <= 1)
        return;
    const int more = fCount - 1;
    QString content = fGathered.join(QLatin1Char('\n'));
    if (more > fGathered.size())
        content += QStringLiteral("\n... and %1 more.").arg(more - fGathered.size());
    showMessageDialog(fTitle,
                      QStringLiteral("%1 further messages while loading the pedigree:").arg(more),
                      content,
                      cbOK,
                      0,
                      tiWarning);
    fCount = 1;
    fGathered.clear();
}

} // namespace sources
