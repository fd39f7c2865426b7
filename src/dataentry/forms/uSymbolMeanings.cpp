/*
 * Edits the texts that explain the pedigree marks, in a grid with one row per mark. FormShow
 * combines the usage, the disease flag and a rules table to decide which rows can be edited and
 * which buttons appear, and OK reads the grid back into `symMeanings`. New default meanings wait
 * in `fDefaults` and reach the shared list on OK, so Cancel leaves that list alone. The usage, the
 * meanings and the maximum length must be set before FormShow, and FormShow must run before the
 * dialog is executed. One entry works on a caller's own list, the other on the program's shared
 * lists.
 */
#include "dataentry/forms/uSymbolMeanings.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uSymbolMeanings.h"

#include <QMetaType>
#include <QTableWidgetItem>

#include <array>
#include <utility>

namespace {

constexpr int kNameColumn = 0;
constexpr int kMeaningColumn = 1;

/** Rows and buttons by usage (sfUser, sfDefault, sfAdmin) and the flag (off, on). */
constexpr TSymbolMeaningRules kRules[3][2] = {
    // sfUser: a mark with a disease meaning keeps it; no defaults while the flag is on.
    {{false, true, true, false, "Default"}, {true, false, false, false, "Default"}},
    // sfDefault: only the lower button, as "Restore".
    {{false, false, true, false, "Restore"}, {true, false, false, false, "Restore"}},
    // sfAdmin: every row, no defaults, the flag's check box.
    {{false, false, false, true, "Default"}, {false, false, false, true, "Default"}},
};

// Indexed by usage in the enum's order, as kRules is: sfDefault, for example, opens topic 1720.
constexpr std::array<int, 3> kHelpContexts = {1710, 1720, 1725};

const QString kTooLongTitle = QStringLiteral("Editing symbol meanings");

/** `text` cut to `width` characters (code points, as the column counts them). */
QString cutToWidth(const QString &text, int width)
{
    // A character outside the 16-bit plane takes two QChars, so cutting the QString directly could
    // split it. With width 3, two letters, an emoji and a letter are 4 code points in 5 QChars;
    // the first three code points stay and the emoji survives whole.
    const auto points = text.toUcs4();
    // A width of 0 or less stands for "unknown" and cuts nothing.
    if (width <= 0 || points.size() <= width)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), width);
}

int characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

/** An open editor's text reaches its cell when the current cell goes. */
void commitEditor(QTableWidget &grid)
{
    // The handlers that read or refill the grid call this first. Text still being typed would
    // otherwise be missing from the cell, or would land on top of the refilled one later.
    grid.setCurrentCell(-1, -1);
}

} // namespace

TSymbolMeaningRules symbolMeaningRules(TSymbolFormUsage usage, bool useDiseaseMeanings)
{
    // The flag picks the second index, so sfUser with the flag on reads kRules[0][1]. The usage is
    // not range-checked here.
    return kRules[std::size_t(usage)][useDiseaseMeanings ? 1 : 0];
}

TSymbolMeaningsForm::TSymbolMeaningsForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TSymbolMeaningsForm>())
{
    fUi->setupUi(this);
    symMeanings = symbolMeanings();
    fDefaults = symbolMeanings();
    QTableWidget &grid = *fUi->SymbolGrid;
    grid.setColumnWidth(kNameColumn, 96);
    grid.setColumnWidth(kMeaningColumn, 302);
    // The editor opens as soon as an editable meaning is selected (the cells' flags decide).
    grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TSymbolMeaningsForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TSymbolMeaningsForm::HelpBtnClick);
    connect(fUi->DefaultBtn, &QPushButton::clicked, this, &TSymbolMeaningsForm::DefaultBtnClick);
    connect(fUi->RestoreBtn, &QPushButton::clicked, this, &TSymbolMeaningsForm::RestoreBtnClick);
}

TSymbolMeaningsForm::~TSymbolMeaningsForm() = default;

void TSymbolMeaningsForm::FormShow()
{
    const bool useDisease = useDiseaseSymbols();
    const TSymbolMeaningRules rules = symbolMeaningRules(symbolFormUsage, useDisease);
    const TSymbolMeanings &disease = globalSymbolMeanings();
    // Read afresh on each show, with the changed mark cleared, so defaults taken in an earlier,
    // cancelled run do not carry over.
    fDefaults = symbolMeanings();
    fDefaultsChanged = false;
    QTableWidget &grid = *fUi->SymbolGrid;
    grid.setRowCount(enumCount<eSymbolTypes>);
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
        const auto m = std::size_t(mark);
        const QString name = symbolTypeName(eSymbolTypes(mark));
        // A disease text equal to the mark's own name counts as no disease meaning, and the row
        // then shows the text from `symMeanings`.
        const bool diseaseMeaning = useDisease && disease[m] != name;
        // With sfUser and the flag on, a row showing a disease meaning is locked and the others
        // stay open; with sfAdmin the rule is off and all rows can be edited.
        canEditRow[m] = !(diseaseMeaning && rules.diseaseRowsReadOnly);
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The grid takes ownership and deletes the item it held there before, so FormShow can run
        // repeatedly.
        grid.setItem(mark, kNameColumn, nameItem);
        auto *meaningItem = new QTableWidgetItem(diseaseMeaning ? disease[m] : symMeanings[m]);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (canEditRow[m])
            flags |= Qt::ItemIsEditable;
        meaningItem->setFlags(flags);
        grid.setItem(mark, kMeaningColumn, meaningItem);
    }
    fUi->DefaultBtn->setVisible(rules.upperDefaultShown);
    fUi->RestoreBtn->setVisible(rules.lowerDefaultShown);
    fUi->RestoreBtn->setText(QString::fromLatin1(rules.lowerDefaultCaption));
    fUi->UseDiseaseCB->setVisible(rules.checkBoxShown);
    // Set even while the box is hidden: OKBtnClick writes its state back to the flag, which
    // therefore keeps its value where the user cannot see the box.
    fUi->UseDiseaseCB->setChecked(useDisease);
}

QString TSymbolMeaningsForm::gridMeaning(int mark) const
{
    const QTableWidgetItem *item = fUi->SymbolGrid->item(mark, kMeaningColumn);
    return item ? item->text() : QString();
}

void TSymbolMeaningsForm::OKBtnClick()
{
    commitEditor(*fUi->SymbolGrid);
    TSymbolMeanings taken;
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
        QString text = gridMeaning(mark);
        // A long text does not stop OK: the user is told, the text is cut and the loop goes on.
        // With a maximum of 20, a text of 25 characters keeps its first 20.
        if (maxMeaningLength > 0 && characterCount(text) > maxMeaningLength) {
            showMessageDialog(kTooLongTitle,
                              QStringLiteral("Please check the text \"") + text
                                  + QStringLiteral("\" as it is too long"),
                              QStringLiteral("The maximum length is ")
                                  + QString::number(maxMeaningLength)
                                  + QStringLiteral(" characters"),
                              cbOK,
                              0,
                              tiError);
            text = cutToWidth(text, maxMeaningLength);
        }
        taken[std::size_t(mark)] = text;
    }
    symMeanings = taken;
    setUseDiseaseSymbols(fUi->UseDiseaseCB->isChecked());
    if (fDefaultsChanged)
        symbolMeanings() = fDefaults;
    accept();
}

void TSymbolMeaningsForm::DefaultBtnClick()
{
    commitEditor(*fUi->SymbolGrid);
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
        fDefaults[std::size_t(mark)] = gridMeaning(mark);
    // Until OK only the form's copy has changed; this mark tells OKBtnClick to pass it on.
    // Restoring after this brings back the texts just taken, not the earlier defaults.
    fDefaultsChanged = true;
}

void TSymbolMeaningsForm::RestoreBtnClick()
{
    commitEditor(*fUi->SymbolGrid);
    // Fills the rows without looking at `canEditRow`. The rules show this button only while the
    // flag is off, when no row is locked.
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
        if (QTableWidgetItem *item = fUi->SymbolGrid->item(mark, kMeaningColumn))
            item->setText(fDefaults[std::size_t(mark)]);
}

void TSymbolMeaningsForm::HelpBtnClick()
{
    showHelpTopic(kHelpContexts[std::size_t(symbolFormUsage)]);
}

int TSymbolMeaningsForm::editProgramMeanings(int usage)
{
    // The usage arrives as a plain integer and indexes the tables of captions, rules and help
    // topics, so a value outside 0 to 2 is turned away before anything is shown.
    if (usage < sfUser || usage > sfAdmin)
        return QDialog::Rejected;
    symbolFormUsage = TSymbolFormUsage(usage);
    static const char *const kCaptions[3] = {"Edit pedigree symbol meanings",
                                             "Edit default symbol meanings",
                                             "Edit symbol disease meanings"};
    setWindowTitle(QString::fromLatin1(kCaptions[usage]));
    symMeanings = symbolFormUsage == sfUser ? symbolMeanings() : globalSymbolMeanings();
    // The longest meaning the open library's pedigree database stores; unknown without one.
    TPedigreeDBSource *source = libraryDBSource();
    maxMeaningLength = source ? source->symbolMeaningWidth() : -1;
    FormShow();
    const int result = presenter().execModal(*this);
    // For sfUser neither list is written here; the result stays in `symMeanings`, where
    // meaningTexts reads it.
    if (result == QDialog::Accepted) {
        if (symbolFormUsage == sfDefault)
            symbolMeanings() = symMeanings;
        else if (symbolFormUsage == sfAdmin)
            globalSymbolMeanings() = symMeanings;
    }
    return result;
}

QStringList TSymbolMeaningsForm::meaningTexts() const
{
    return QStringList(symMeanings.begin(), symMeanings.end());
}

bool editSymbolMeanings(TSymbolMeanings &meanings,
                        TSymbolFormUsage usage,
                        const QString &caption,
                        int maxLength,
                        QWidget *parent)
{
    TSymbolMeaningsForm form(parent);
    form.setWindowTitle(caption);
    form.symMeanings = meanings;
    form.symbolFormUsage = usage;
    form.maxMeaningLength = maxLength;
    form.FormShow();
    if (presenter().execModal(form) != QDialog::Accepted)
        return false;
    // The caller's list is written only on this path, so a cancelled dialog leaves it as it was.
    meanings = form.symMeanings;
    return true;
}

void prepareSymbolMeanings()
{
    qRegisterMetaType<TSymbolMeaningsForm *>();
}
