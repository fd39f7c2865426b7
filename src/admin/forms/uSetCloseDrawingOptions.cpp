/*
 * Edits how a drawing is named and saved when a pedigree closes, and carries the result from the
 * program's options to the form and back. Values pass through the public fields in both
 * directions: FormShow copies them to the controls, and CloseBtnClick reads them back and turns
 * saving off if no usable file name or folder results. editProgramOptions wraps this in a full
 * round: options to fields, modal run, fields to options, then the database. The radio button ids
 * double as enumeration values, so the order of the button texts matters.
 */
#include "admin/forms/uSetCloseDrawingOptions.h"

#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "ui_uSetCloseDrawingOptions.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidgetItem>

namespace {

// Seven columns by three rows give exactly the 21 cells that spacerCharacters fills; a longer list
// needs another row here.
constexpr int kGridColumns = 7;
constexpr int kGridRows = 3;
constexpr int kCellSize = 40;
/** The help topic of the administrator's "Draw on close". */
constexpr int kHelpTopic = 130;

const QString kSaveOptionsTitle = QStringLiteral("Save options");
// Second line of both messages in CloseBtnClick, which set the save option to match it.
const QString kSetToNever = QStringLiteral("The save option has been set to Never.");

/** One radio button per text, the button's id its place (the option's stored ordinal). */
QButtonGroup *radioGroup(QWidget *box, const QStringList &texts)
{
    // The box owns both the group and the buttons, and must already have a layout from the form's
    // design.
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QRadioButton(texts[i], box);
        button->setObjectName(box->objectName() + QString::number(i));
        box->layout()->addWidget(button);
        // The id is later cast to an enumeration, so putting a new text in the middle would change
        // what the later buttons store.
        group->addButton(button, i);
    }
    return group;
}

// An id without a button leaves the group as it is; checkedOr then covers the case where nothing
// is checked.
void check(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

/** The checked id, or `current` when none is checked. */
int checkedOr(const QButtonGroup *group, int current)
{
    // checkedId gives -1 when no button is checked, and the field then keeps the value it had.
    const int id = group->checkedId();
    return id >= 0 ? id : current;
}

} // namespace

const QStringList &TSetCloseDrawingOptionsForm::spacerCharacters()
{
    // Built once, on the first call, and returned by reference. The order decides the grid
    // position.
    static const QStringList characters{
        QStringLiteral("\u00AC"), QStringLiteral("+"),      QStringLiteral(","),
        QStringLiteral(";"),      QStringLiteral("="),      QStringLiteral("["),
        QStringLiteral("]"),      QStringLiteral("@"),      QStringLiteral("~"),
        QStringLiteral("#"),      QStringLiteral("_"),      QStringLiteral("-"),
        QStringLiteral("!"),      QStringLiteral("\u00A3"), QStringLiteral("$"),
        QStringLiteral("%"),      QStringLiteral("^"),      QStringLiteral("("),
        QStringLiteral(")"),      QStringLiteral("{"),      QStringLiteral("}")};
    return characters;
}

TSetCloseDrawingOptionsForm::TSetCloseDrawingOptionsForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TSetCloseDrawingOptionsForm>())
{
    // Has to come first: the boxes, the grid and the buttons used below exist only after it.
    fUi->setupUi(this);
    fTitles = radioGroup(fUi->TitleRG,
                         {QStringLiteral("No title"),
                          QStringLiteral("Pedigree number"),
                          QStringLiteral("Pedigree number (numeric only)"),
                          QStringLiteral("Pedigree name (using number if no Name)")});
    fFileTypes = radioGroup(fUi->FileTypeRG,
                            {QStringLiteral(".png (Portable Network Graphics file)"),
                             QStringLiteral(".jpg (JPEG file)"),
                             QStringLiteral(".svg (Scalable Vector Graphics file)"),
                             QStringLiteral(".bmp (Bitmap file)")});
    fSaveOptions = radioGroup(fUi->SaveOptionsRG,
                              {QStringLiteral("Do not save drawing"),
                               QStringLiteral("Always save drawing"),
                               QStringLiteral("Offer to save drawing"),
                               QStringLiteral("Save on command button only")});

    // 1. The spacer characters, row by row.
    QTableWidget *grid = fUi->SpacerCharGrid;
    grid->setRowCount(kGridRows);
    grid->setColumnCount(kGridColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(kCellSize);
    grid->verticalHeader()->setDefaultSectionSize(kCellSize);
    // Sized to show the cells without scrolling: 7 × 40 = 280 wide and 3 × 40 = 120 high, plus the
    // frame on both sides.
    grid->setFixedSize(kGridColumns * kCellSize + 2 * grid->frameWidth(),
                       kGridRows * kCellSize + 2 * grid->frameWidth());
    const QStringList &characters = spacerCharacters();
    for (int i = 0; i < characters.size(); ++i) {
        auto *item = new QTableWidgetItem(characters[i]);
        item->setTextAlignment(Qt::AlignCenter);
        // Fills row by row: "#" has index 9, so it lands in row 9 / 7 = 1, column 9 % 7 = 2.
        grid->setItem(i / kGridColumns, i % kGridColumns, item);
    }

    connect(fUi->AddBtn, &QPushButton::clicked, this, &TSetCloseDrawingOptionsForm::AddBtnClick);
    connect(fUi->LocationBtn,
            &QPushButton::clicked,
            this,
            &TSetCloseDrawingOptionsForm::LocationBtnClick);
    // CloseBtnClick closes the form itself, after its checks, so the button is not tied to accept.
    connect(
        fUi->CloseBtn, &QPushButton::clicked, this, &TSetCloseDrawingOptionsForm::CloseBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpTopic); });
}

TSetCloseDrawingOptionsForm::~TSetCloseDrawingOptionsForm() = default;

void TSetCloseDrawingOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the form over its parent's window; without a parent the placing is left to Qt. With
    // the parent's centre at (500, 400) and a form of 300 by 200, whose own centre is (149, 99),
    // the corner goes to (351, 301).
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
}

void TSetCloseDrawingOptionsForm::FormShow()
{
    check(fTitles, useN);
    check(fFileTypes, fileType);
    check(fSaveOptions, saveOpt);
    fUi->SpacerEB->setText(spc);
    fUi->DateFormatEB->setText(dtFormat);
    fUi->FileLocationEB->setText(fileLoc);
}

void TSetCloseDrawingOptionsForm::AddBtnClick()
{
    // Without a current cell there is nothing to add. The character goes at the end of the text,
    // wherever the cursor is, so repeated clicks build a longer spacer.
    const QTableWidgetItem *item = fUi->SpacerCharGrid->currentItem();
    if (item)
        fUi->SpacerEB->setText(fUi->SpacerEB->text() + item->text());
}

void TSetCloseDrawingOptionsForm::LocationBtnClick()
{
    const QString folder = browseForFolder(QStringLiteral("Locate a path for the drawing"));
    // An empty answer means no folder was picked, and the earlier location stays.
    if (folder.isEmpty())
        return;
    // Adds the closing slash when it is missing: "C:/Drawings" becomes "C:/Drawings/", while "D:/"
    // stays as it is.
    fileLoc = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    fUi->FileLocationEB->setText(fileLoc);
}

void TSetCloseDrawingOptionsForm::CloseBtnClick()
{
    // The controls are read completely before the checks, so the other entries are kept even when
    // a check turns saving off.
    useN = eSaveOptionsName(checkedOr(fTitles, useN));
    fileType = eSaveOptionsFileType(checkedOr(fFileTypes, fileType));
    saveOpt = eSaveOptionsClose(checkedOr(fSaveOptions, saveOpt));
    spc = fUi->SpacerEB->text();
    dtFormat = fUi->DateFormatEB->text();
    // Trimmed so that a location of blanks counts as empty below. The spacer and date format are
    // taken untrimmed.
    fileLoc = fUi->FileLocationEB->text().trimmed();
    // A missing folder is tested first, and at most one message appears. Either failure sets the
    // option to soNever but still closes with OK, so the caller stores that choice.
    if (fileLoc.isEmpty()) {
        saveOpt = soNever;
        showMessageDialog(kSaveOptionsTitle,
                          QStringLiteral("There is no file location"),
                          kSetToNever,
                          cbOK,
                          0,
                          tiError);
    } else if (useN == soNoTitle && spc.isEmpty() && dtFormat.isEmpty()) {
        saveOpt = soNever;
        showMessageDialog(kSaveOptionsTitle,
                          QStringLiteral("There is no content for the file name."),
                          kSetToNever,
                          cbOK,
                          0,
                          tiError);
    }
    accept();
}

bool TSetCloseDrawingOptionsForm::editProgramOptions()
{
    TSaveOptions &options = SaveOptions();
    // The fields must be loaded before FormShow, which copies them into the controls.
    useN = options.useNameOrNumber;
    spc = options.spacer;
    dtFormat = options.dateFormat;
    fileType = options.useFileType;
    saveOpt = options.saveOption;
    fileLoc = options.fileLocation;
    FormShow();
    // On Cancel the program's options are untouched, even if the folder picker has already changed
    // fileLoc.
    if (presenter().execModal(*this) != mrOk)
        return false;
    // The running program takes the new values before the database is opened, so they apply even
    // when the connection fails and the result is false.
    options.useNameOrNumber = useN;
    options.spacer = spc;
    options.dateFormat = dtFormat;
    options.useFileType = fileType;
    options.saveOption = saveOpt;
    options.fileLocation = fileLoc;
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module
        || !module->openNamedConnection(module->PedigreeDBConnection, QStringLiteral("PedigreeDB")))
        return false;
    return storeCloseOptions(module->PedigreeDBConnection, options);
}

bool editCloseDrawingOptions(QWidget *owner)
{
    // The form lives for this one call; the result comes from its modal run and the storing.
    TSetCloseDrawingOptionsForm form(owner);
    return form.editProgramOptions();
}

void prepareCloseDrawingOptions()
{
    // Once the pointer type is registered, its meta-object gives access to the invokable
    // constructor and to editProgramOptions, so this must run before a host looks the type up.
    qRegisterMetaType<TSetCloseDrawingOptionsForm *>();
}
