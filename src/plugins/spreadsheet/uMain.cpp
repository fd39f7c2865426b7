#include "plugins/spreadsheet/uMain.h"

#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uWorkbookReader.h"
#include "sources/QZExtPlugin.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace spreadsheet {

namespace {

const QString kFileNameKey = QStringLiteral("Excel filename");
const QString kMatchesKey = QStringLiteral("matches");
const QString kHeaderKey = QStringLiteral("header");
const QString kDateFormatKey = QStringLiteral("Date format");
const QString kFemaleKey = QStringLiteral("Female");

void tell(const QString &instruction, int icon = tiError)
{
    showMessageDialog(kSection, instruction, QString(), cbOK, 0, icon);
}

/** The workbook options of the plug-in: from cell A1, as the cells show, the first sheet. */
workbook::TReadOptions readOptions(const QString &dateMask)
{
    workbook::TReadOptions options;
    options.headerRow = false;
    options.displayedText = true;
    options.dateMask = dateMask;
    options.fromFirstCell = true;
    options.firstSheetOnly = true;
    // A damaged or hostile .xls is refused by name, not handed to another program.
    options.convertRefusedXls = false;
    return options;
}

/** Units of the strings of a file block's head, terminators included. */
qint64 headUnits(const TFileBlock &block, const TExcelSettings &settings)
{
    return 2 + 2 + (block.externalNumber.size() + 1)
           + (QString::number(block.rows.size()).size() + 1) + 3 + (settings.dateFormat.size() + 1)
           + (settings.female.size() + 1);
}

qint64 rowUnits(const QStringList &row)
{
    qint64 units = 0;
    for (const QString &value : row)
        units += value.size() + 1;
    return units;
}

} // namespace

IFieldListForm::~IFieldListForm() = default;

const QStringList &fieldNames()
{
    static const QStringList names = {
        QStringLiteral("Pedigree ID"),      QStringLiteral("IndividualID"),
        QStringLiteral("First name"),       QStringLiteral("Last name"),
        QStringLiteral("Maiden name"),      QStringLiteral("Previous name"),
        QStringLiteral("Nickname"),         QStringLiteral("Sex"),
        QStringLiteral("Date of birth"),    QStringLiteral("Date of death"),
        QStringLiteral("Current age"),      QStringLiteral("Father's ID"),
        QStringLiteral("Mother's ID"),      QStringLiteral("Diagnosis"),
        QStringLiteral("Age at diagnosis"), QStringLiteral("Social security no."),
        QStringLiteral("Adoption status"),  QStringLiteral("Is dead"),
        QStringLiteral("Ethnicity"),        QStringLiteral("Additional details"),
        QStringLiteral("Full name"),        QStringLiteral("Kenni"),
        QStringLiteral("Twin number"),      QStringLiteral("Comment"),
        QStringLiteral("ICD10 code"),       QStringLiteral("Date of diagnosis"),
        QStringLiteral("2nd Diagnosis"),    QStringLiteral("2nd Age at diagnosis"),
        QStringLiteral("2nd ICD10 code"),   QStringLiteral("2nd Date of diagnosis"),
        QStringLiteral("3rd Diagnosis"),    QStringLiteral("3rd Age at diagnosis"),
        QStringLiteral("3rd ICD10 code"),   QStringLiteral("3rd Date of diagnosis"),
        QStringLiteral("4th Diagnosis"),    QStringLiteral("4th Age at diagnosis"),
        QStringLiteral("4th ICD10 code"),   QStringLiteral("4th Date of diagnosis"),
        QStringLiteral("5th Diagnosis"),    QStringLiteral("5th Age at diagnosis"),
        QStringLiteral("5th ICD10 code"),   QStringLiteral("5th Date of diagnosis"),
    };
    static_assert(QZEXT_ROW_VALUES == 42);
    return names;
}

int fieldPosition(const QString &field)
{
    return int(fieldNames().indexOf(field));
}

const QStringList &fieldsWithoutEffect()
{
    static const QStringList names = {QStringLiteral("Pedigree ID"),
                                      QStringLiteral("Adoption status"),
                                      QStringLiteral("Is dead"),
                                      QStringLiteral("Ethnicity")};
    return names;
}

QString fieldOfHeader(const QString &header)
{
    const QString text = header.trimmed();
    for (const QString &field : fieldNames())
        if (text.compare(field, Qt::CaseInsensitive) == 0)
            return field;
    return QString();
}

QString columnLetters(int column)
{
    if (column < 0 || column >= 26 * 27)
        return QString();
    if (column < 26)
        return QString(QChar(u'A' + column));
    return QString(QChar(u'A' + column / 26 - 1)) + QChar(u'A' + column % 26);
}

int columnIndex(const QString &letters)
{
    const auto letter = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' : -1; };
    if (letters.size() == 1)
        return letter(letters.at(0));
    if (letters.size() == 2 && letter(letters.at(0)) >= 0 && letter(letters.at(1)) >= 0)
        return (letter(letters.at(0)) + 1) * 26 + letter(letters.at(1));
    return -1;
}

TStoredPairs readMatches(const QString &matches)
{
    TStoredPairs stored;
    QSet<QString> columns;
    QSet<QString> fields;
    qsizetype at = 0;
    while (at < matches.size()) {
        qsizetype end = matches.indexOf(u';', at);
        if (end < 0)
            end = matches.size();
        const QString pair = matches.mid(at, end - at);
        at = end + 1;
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf(u'=');
        const QString column = pair.left(std::max<qsizetype>(equals, 0)).trimmed();
        const QString field = equals < 0 ? QString() : pair.mid(equals + 1);
        const int index = columnIndex(column);
        if (index < 0 || index >= kMapColumns || fieldPosition(field) < 0
            || columns.contains(column) || fields.contains(field)) {
            ++stored.dropped;
            continue;
        }
        columns.insert(column);
        fields.insert(field);
        stored.pairs.append({column, field});
    }
    return stored;
}

QString matchesText(const QList<TPair> &pairs)
{
    QString text;
    for (const TPair &pair : pairs)
        text += pair.column + u'=' + pair.field + u';';
    return text;
}

TColumnMap buildColumnMap(const QList<TPair> &pairs)
{
    TColumnMap map;
    for (const TPair &pair : pairs) {
        const int column = columnIndex(pair.column);
        const int position = fieldPosition(pair.field);
        if (column < 0 || column >= kMapColumns || position < 0)
            continue;
        map.fields[size_t(column)] = position + 1;
    }
    for (int c = kMapColumns - 1; c >= 0; --c)
        if (map.fields[size_t(c)] != 0) {
            map.columnsUsed = c + 1;
            break;
        }
    return map;
}

TExcelSettings TExcelSettings::read(const TMemIniFile &file)
{
    TExcelSettings settings;
    settings.fileName = file.ReadString(kSection, kFileNameKey, QString());
    settings.matches = file.ReadString(kSection, kMatchesKey, QString());
    settings.header = file.ReadBool(kSection, kHeaderKey, false);
    settings.dateFormat = file.ReadString(kSection, kDateFormatKey, settings.dateFormat);
    settings.female = file.ReadString(kSection, kFemaleKey, settings.female);
    return settings;
}

void TExcelSettings::write(TMemIniFile &file) const
{
    file.WriteString(kSection, kFileNameKey, fileName);
    file.WriteString(kSection, kMatchesKey, matches);
    file.WriteBool(kSection, kHeaderKey, header);
    file.WriteString(kSection, kDateFormatKey, dateFormat);
    file.WriteString(kSection, kFemaleKey, female);
}

std::optional<QStringList> readHeaderRow(const QString &file, QString &error)
{
    const std::optional<workbook::TWorkbook> book =
        workbook::readWorkbook(file, readOptions(QString()), error);
    if (!book)
        return std::nullopt;
    QStringList header;
    if (!book->sheets.isEmpty() && !book->sheets.constFirst().rows.empty())
        header = book->sheets.constFirst().rows.constFirst().mid(0, kHeaderColumns);
    header.resize(kHeaderColumns);
    return header;
}

QString externalNumberOf(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
}

std::optional<TFileBlock> readFileBlock(const QString &file,
                                        const TColumnMap &map,
                                        const TExcelSettings &settings,
                                        QString &error)
{
    const std::optional<workbook::TWorkbook> book =
        workbook::readWorkbook(file, readOptions(settings.dateFormat), error);
    if (!book)
        return std::nullopt;
    TFileBlock block;
    block.fileName = file;
    block.externalNumber = externalNumberOf(file);
    if (book->sheets.isEmpty())
        return block;
    const workbook::TSheet &sheet = book->sheets.constFirst();
    // The rows run down column A from row 1 to its first empty cell.
    qsizetype count = 0;
    while (count < sheet.rows.size() && !sheet.rows.at(count).isEmpty()
           && !sheet.rows.at(count).constFirst().isEmpty())
        ++count;
    const qsizetype first = settings.header ? 1 : 0;
    block.rows.reserve(size_t(std::max<qsizetype>(count - first, 0)));
    for (qsizetype r = first; r < count; ++r) {
        const QStringList &cells = sheet.rows.at(r);
        QStringList values(QZEXT_ROW_VALUES);
        const qsizetype columns = std::min<qsizetype>(map.columnsUsed, cells.size());
        for (qsizetype c = 0; c < columns; ++c) {
            const int field = map.fields[size_t(c)];
            if (field == 0)
                continue;
            values[field - 1] = cells.at(c);
            if (field - 1 == QZEXT_POS_KENNI && !cells.at(c).isEmpty())
                values[QZEXT_POS_INDIVIDUAL_ID] = cells.at(c);
        }
        block.rows.push_back(std::move(values));
    }
    return block;
}

std::u16string familyReply(const std::vector<TFileBlock> &blocks, const TExcelSettings &settings)
{
    std::u16string reply;
    const auto add = [&reply](const QString &text) {
        reply.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
        reply.push_back(u'\0');
    };
    add(QString::number(blocks.size()));
    for (const TFileBlock &block : blocks) {
        add(QStringLiteral("1")); // the main library asks for the pedigree number
        add(QStringLiteral("0")); // no markers
        add(block.externalNumber);
        add(QString::number(block.rows.size()));
        add(QString::number(QZEXT_ROW_VALUES));
        add(settings.dateFormat);
        add(settings.female);
        for (const QStringList &row : block.rows)
            for (const QString &value : row)
                add(value);
    }
    return reply;
}

QString
replyOverflow(const std::vector<TFileBlock> &blocks, const TExcelSettings &settings, qint64 length)
{
    qint64 used = QString::number(blocks.size()).size() + 1;
    for (const TFileBlock &block : blocks) {
        used += headUnits(block, settings);
        size_t fitting = 0;
        for (const QStringList &row : block.rows) {
            const qint64 units = rowUnits(row);
            if (used + units > length)
                break;
            used += units;
            ++fitting;
        }
        if (used > length || fitting < block.rows.size())
            return QStringLiteral("The spreadsheet \"%1\" holds more than one reply can take: "
                                  "only its first %2 of %3 rows would fit. Nothing was read.")
                .arg(block.fileName)
                .arg(used > length ? 0 : fitting)
                .arg(block.rows.size());
    }
    return QString();
}

bool fillDllData(char16_t *buffer, qint64 length, const QString &settingsFile, IFieldListForm &form)
{
    if (!buffer || length <= 0)
        return false;
    TMemIniFile ini(settingsFile);
    TExcelSettings settings = TExcelSettings::read(ini);

    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Locate the Excel spreadsheet");
    const QFileInfo proposed(settings.fileName);
    if (!settings.fileName.isEmpty()) {
        request.folder = proposed.absolutePath();
        request.fileName = proposed.fileName();
    }
    request.filter = QStringLiteral("Excel files (*.xls *.xlsx)");
    request.defaultSuffix = QStringLiteral("xls");
    const QStringList files = presenter().chooseFiles(request);
    if (files.isEmpty())
        return false;
    settings.fileName = files.constFirst();

    QString error;
    const std::optional<QStringList> header = readHeaderRow(files.constFirst(), error);
    TColumnMap map;
    if (header && form.assignColumns(*header, settings))
        map = buildColumnMap(readMatches(settings.matches).pairs);
    settings.write(ini);
    if (!ini.UpdateFile())
        tell(QStringLiteral("The settings could not be written: %1").arg(ini.errorString()),
             tiWarning);
    if (!header) {
        tell(error);
        return false;
    }
    if (map.columnsUsed == 0)
        return false;

    std::vector<TFileBlock> blocks;
    for (const QString &file : files) {
        std::optional<TFileBlock> block = readFileBlock(file, map, settings, error);
        if (!block) {
            tell(error);
            return false;
        }
        blocks.push_back(std::move(*block));
    }
    const QString overflow = replyOverflow(blocks, settings, length);
    if (!overflow.isEmpty()) {
        tell(overflow);
        return false;
    }
    const std::u16string reply = familyReply(blocks, settings);
    std::copy(reply.begin(), reply.end(), buffer);
    return true;
}

} // namespace spreadsheet
