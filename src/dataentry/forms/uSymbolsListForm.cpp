/*
 * Manages sets of replacement symbols for male, female and unknown sex, made either of image files
 * or of characters in a font. The grid has a row for each such set in the shared `SymbolTypes()`
 * list, and its cells carry the set's id, by which the buttons find the set to use or delete.
 * Adding and deleting go to the database source first and change the shared list only after it has
 * succeeded. The set in use is an id in the settings, with -1 for the standard symbols. Showing
 * the form prepares the folder that chosen images are copied into.
 */
#include "dataentry/forms/uSymbolsListForm.h"

#include "admin/uUserDetails.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uCharacterMapForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uSymbolTypes.h"
#include "ui_uSymbolsListForm.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

// Side of a grid picture in pixels. The text offsets and point sizes in symbolPicture are fixed
// numbers that do not follow it, so they need adjusting along with it.
constexpr int kPictureSize = 60;
constexpr int kHelpContext = 2110;
const QString kSelectingImages = QStringLiteral("Selecting images");
const QString kAddingCharacters = QStringLiteral("Adding characters");

/** The open dialog's filter: every picture format this installation reads. */
QString pictureFilter()
{
    QStringList patterns;
    // One pattern for each format: with png and jpg the filter reads "Pictures (*.png *.jpg);;All
    // files (*)".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' '))
           + QStringLiteral(");;All files (*)");
}

QString chooseImage(const QString &title)
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = title;
    request.filter = pictureFilter();
    // AddBtnClick takes an empty name as a cancelled dialog.
    return presenter().chooseFile(request);
}

/** "001male.png" in the folder: the number in three digits, then the file's own name. */
QString numberedName(const QString &folder, int number, const QString &file)
{
    // The folder must already end in a slash, as the number is appended directly. Three digits is
    // a minimum: 7 becomes "007" and 1000 stays "1000". Without a file the result is the bare
    // number.
    return folder + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
           + (file.isEmpty() ? QString() : QFileInfo(file).fileName());
}

QImage blankPicture()
{
    QImage picture(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::white);
    return picture;
}

/** A picture with the text in the font at the point size, its top left at (x, y). */
QImage textPicture(const QString &text, const QString &fontName, int points, int x, int y)
{
    QImage picture = blankPicture();
    installFontSubstitutions();
    TPainterCanvas canvas(&picture);
    TFont font = canvas.font();
    font.Name = fontName;
    font.setSize(points);
    font.Color = clBlack;
    canvas.setFont(font);
    canvas.setBkMode(bkTransparent);
    canvas.textOut(x, y, text);
    return picture;
}

} // namespace

TSymbolsListForm::TSymbolsListForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TSymbolsListForm>())
    , fSource(libraryDBSource())
{
    // The source may be null when no library is open; the add and delete handlers test for that
    // before they write.
    fUi->setupUi(this);
    fUi->SymbolsGrid->setIconSize(QSize(kPictureSize, kPictureSize));
    connect(fUi->AddBtn, &QPushButton::clicked, this, &TSymbolsListForm::AddBtnClick);
    connect(fUi->AddCharBtn, &QPushButton::clicked, this, &TSymbolsListForm::AddCharBtnClick);
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, &TSymbolsListForm::DeleteBtnClick);
    connect(fUi->EditBtn, &QPushButton::clicked, this, &TSymbolsListForm::EditBtnClick);
    connect(fUi->StandardBtn, &QPushButton::clicked, this, &TSymbolsListForm::StandardBtnClick);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TSymbolsListForm::CloseBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TSymbolsListForm::HelpBtnClick);
}

TSymbolsListForm::~TSymbolsListForm() = default;

void TSymbolsListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on each show event, so the folder, the rows and the administrator's buttons are brought
    // up to date when the form is shown again.
    FormShow();
}

QString TSymbolsListForm::symbolsFolder()
{
    // Workstations that share a database share this folder too: the sets' rows name its files.
    const QString common = UserDetails().CommonDataPathName();
    // The slash at the end of the result is what numberedName builds on.
    return folders::withSlash(common.isEmpty() ? folders::commonDataFolder() : common)
           + QStringLiteral("symbols/");
}

void TSymbolsListForm::FormShow()
{
    symbolImagesFolder = symbolsFolder();
    // Copying a file does not create its folder, so the folder is made before an image can be
    // added.
    folders::makeFolder(symbolImagesFolder, false);
    LoadImages();
    const bool administrator = UserDetails().isAdministrator();
    // Adding and deleting are offered to administrators; choosing a set or going back to the
    // standard symbols is left open to other users too.
    fUi->AddCharBtn->setVisible(administrator);
    fUi->AddBtn->setVisible(administrator);
    fUi->DeleteBtn->setVisible(administrator);
}

QImage TSymbolsListForm::symbolPicture(const TSymbolTypes &set, int sexIndex)
{
    // `sexIndex` is 0 for male, 1 for female and 2 for unknown, the same order as the grid's
    // columns. It is not range-checked, so callers must keep to 0 to 2.
    if (set.fKind == stChar) {
        const QChar chars[] = {set.fMaleChar, set.fFemaleChar, set.fUnknownSexChar};
        const QChar c = chars[sexIndex];
        // A set without an unknown-sex character draws the standard symbol for it.
        if (c.isNull())
            return blankPicture();
        // A character set keeps its font family in `fDescription`, where AddCharBtnClick puts it,
        // so the description serves as the font name here.
        return textPicture(QString(c), set.fDescription, 30, 16, 6);
    }
    const QString files[] = {set.fMaleSymbol, set.fFemaleSymbol, set.fUnknownSexSymbol};
    // A skipped unknown-sex image leaves a path with no file behind it. A file that is there but
    // cannot be decoded also gives a null image, and both end in the "No file" picture.
    const QImage image = QFileInfo(files[sexIndex]).isFile() ? QImage(files[sexIndex]) : QImage();
    if (image.isNull())
        return textPicture(QStringLiteral("No file"), QStringLiteral("Tahoma"), 9, 10, 20);
    // The shape is not kept: an image of 120 by 60 is squeezed to 60 by 60.
    return image.scaled(
        kPictureSize, kPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TSymbolsListForm::LoadImages()
{
    QTableWidget &grid = *fUi->SymbolsGrid;
    grid.clearContents();
    grid.setRowCount(0);
    for (const TSymbolTypes &set : SymbolTypes()) {
        // Sets of other kinds get no row, so a row number need not match the set's position in the
        // list; the id in the cells does the matching.
        if (set.fKind != stChar && set.fKind != stFile)
            continue;
        const int row = grid.rowCount();
        grid.insertRow(row);
        grid.setRowHeight(row, kPictureSize + 4);
        for (int sexIndex = 0; sexIndex < 3; ++sexIndex) {
            auto *item = new QTableWidgetItem;
            item->setIcon(QPixmap::fromImage(symbolPicture(set, sexIndex)));
            // All three cells carry the id, so it does not matter which of them the user clicks.
            item->setData(Qt::UserRole, set.fID);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid.setItem(row, sexIndex, item);
        }
    }
}

int TSymbolsListForm::selectedSetID() const
{
    const QTableWidgetItem *item = fUi->SymbolsGrid->currentItem();
    // A cell can stay current after its selection has been cleared; that counts as nothing
    // selected, reported as -1.
    if (!item || !item->isSelected())
        return -1;
    return item->data(Qt::UserRole).toInt();
}

void TSymbolsListForm::explain(int state,
                               const QString &title,
                               const QString &instruction,
                               const QString &content)
{
    // Each message has its own state in the settings; once that is stored, the message is skipped
    // and the caller simply goes on.
    const auto bit = eTaskDlgShowStates(state);
    TViewAttributes &attributes = settings();
    if (attributes.TaskDialogStates().contains(bit))
        return;
    const int answer = showMessageDialog(title,
                                         instruction,
                                         content,
                                         cbOK,
                                         0,
                                         tiInformation,
                                         this,
                                         QStringLiteral("Do not show again"));
    if (answer == mrCustomFirst) {
        // The stored states are read, extended by one and written back whole, so the other
        // messages keep theirs.
        TTaskDlgShowStates states = attributes.TaskDialogStates();
        states.include(bit);
        attributes.setTaskDialogStates(states);
    }
}

bool TSymbolsListForm::copyIntoSymbolsFolder()
{
    // An existing file is never overwritten, and a set must not show another set's picture
    // under the name it was given: the numbers rise until every target is new.
    int n = countFilesInFolder(symbolImagesFolder);
    // With `n` at 4 this tests the numbers 005, 006 and 035, each joined to its file's name. The
    // offsets must match `numbers` below, or the names tested would not be the names written.
    const auto targetsExist = [&](int base) {
        return QFileInfo::exists(numberedName(symbolImagesFolder, base + 1, maleFileName))
               || QFileInfo::exists(numberedName(symbolImagesFolder, base + 2, femaleFileName))
               || QFileInfo::exists(
                   numberedName(symbolImagesFolder, base + 31, sexUnknownFileName));
    };
    // The file count is only a starting guess: once files have been removed, a number above the
    // count can still be taken.
    while (targetsExist(n))
        ++n;
    // Pointers, because the loop replaces the members themselves: each goes from the path the user
    // chose to the path in the symbols folder, which AddBtnClick then stores.
    QString *const names[] = {&maleFileName, &femaleFileName, &sexUnknownFileName};
    const int numbers[] = {n + 1, n + 2, n + 31};
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        // Worked out before the member is overwritten, since the target takes its last part from
        // the chosen file's name.
        const QString target = numberedName(symbolImagesFolder, numbers[i], *names[i]);
        if (!names[i]->isEmpty()) {
            QFile source(*names[i]);
            // QFile::copy refuses to replace an existing file, so a name taken since the test
            // above ends here as a failure.
            if (!source.copy(target)) {
                showMessageDialog(kSelectingImages,
                                  QStringLiteral("The image could not be copied into the "
                                                 "symbols folder."),
                                  *names[i] + QStringLiteral(" to ") + target + QStringLiteral(": ")
                                      + source.errorString(),
                                  cbOK,
                                  0,
                                  tiError,
                                  this);
                // Takes back the copies made so far, so a failure at the second or third image
                // leaves no partial set in the folder.
                for (const QString &copy : copies)
                    QFile::remove(copy);
                return false;
            }
            copies << target;
        }
        // A skipped unknown-sex image keeps the bare number: no file, the standard symbol.
        *names[i] = target;
    }
    return true;
}

void TSymbolsListForm::AddBtnClick()
{
    explain(tdsSymListAddImage,
            kSelectingImages,
            QStringLiteral("The open dialog is presented three times: for the male symbol, the "
                           "female symbol and the Sex unknown symbol. Note: all three images must "
                           "be of the same type (.png, .jpg, tif etc.)"),
            QStringLiteral("If you want the standard symbol for unknown sex, just cancel the "
                           "third dialog. If the male or female selection dialogs are cancelled, "
                           "the whole operation is cancelled."));
    maleFileName = chooseImage(QStringLiteral("Male symbol"));
    if (maleFileName.isEmpty())
        return;
    femaleFileName = chooseImage(QStringLiteral("Female symbol"));
    // Without a female image nothing is copied or saved, while an empty third name is accepted and
    // means the standard symbol for unknown sex.
    if (!femaleFileName.isEmpty()) {
        sexUnknownFileName = chooseImage(QStringLiteral("Sex unknown symbol"));
        // The source is tested first, so no files are copied when there is nowhere to record them.
        if (fSource && copyIntoSymbolsFolder()) {
            int id = -1;
            const QString description = QStringLiteral("File");
            fSource->saveSymbolImages(
                id, stFile, description, maleFileName, femaleFileName, sexUnknownFileName);
            // An id still at -1 marks a failed save. The three members name the copies by now, not
            // the user's originals, so the originals are left alone.
            if (id == -1) {
                // The source has told why; copies no row names would only fill the folder.
                for (const QString &copy : {maleFileName, femaleFileName, sexUnknownFileName})
                    if (QFileInfo(copy).isFile())
                        QFile::remove(copy);
            } else {
                TSymbolTypes set;
                set.fID = id;
                set.fKind = stFile;
                set.fDescription = description;
                set.fMaleSymbol = maleFileName;
                set.fFemaleSymbol = femaleFileName;
                set.fUnknownSexSymbol = sexUnknownFileName;
                // Added to the shared list so that LoadImages below shows the new set.
                SymbolTypes().push_back(set);
            }
        }
    }
    LoadImages();
}

void TSymbolsListForm::AddCharBtnClick()
{
    explain(tdsSymListAddChar,
            kAddingCharacters,
            QStringLiteral("From the character map, select the male character and then the "
                           "female character and press the copy button"),
            QStringLiteral("Close the dialog box to return to the program"));
    const std::optional<TCharacterChoice> choice = chooseCharacters(this);
    if (!choice)
        return;
    // A set holds one 16-bit character per sex; characters beyond that plane cannot be stored.
    QList<char16_t> codes;
    // toUcs4 turns a surrogate pair into one code, so a character that does not fit is dropped
    // whole rather than kept as two halves. If the second of three characters is such a one, the
    // third moves up and becomes the female symbol.
    for (const char32_t code : choice->characters.toUcs4())
        if (code <= 0xFFFF)
            codes << char16_t(code);
    if (codes.size() < 2) {
        showMessageDialog(kAddingCharacters,
                          QStringLiteral("Copy at least two characters: the male character "
                                         "and then the female character."),
                          QStringLiteral("No set was added."),
                          cbOK,
                          0,
                          tiInformation,
                          this);
        return;
    }
    if (!fSource)
        return;
    TSymbolTypes set;
    set.fKind = stChar;
    set.fDescription = choice->fontFamily;
    set.fMaleChar = QChar(codes[0]);
    set.fFemaleChar = QChar(codes[1]);
    // With just two characters the third is a null QChar, which symbolPicture draws as an empty
    // picture. Characters after the third are ignored.
    set.fUnknownSexChar = codes.size() > 2 ? QChar(codes[2]) : QChar();
    int id = -1;
    fSource->saveSymbolImages(
        id, stChar, set.fDescription, set.fMaleChar, set.fFemaleChar, set.fUnknownSexChar);
    // Nothing has been added to the list yet, so a failed save needs no undoing.
    if (id == -1)
        return;
    set.fID = id;
    SymbolTypes().push_back(set);
    LoadImages();
}

void TSymbolsListForm::DeleteBtnClick()
{
    const int id = selectedSetID();
    // Tested from left to right, so the source is asked to remove a set only when one is selected
    // and a source exists.
    if (id == -1 || !fSource || !fSource->RemoveSymbolImages(id))
        return;
    // Only a set that is gone takes the choice with it; a failed removal leaves both.
    if (settings().SymbolsToUse() == id)
        settings().setSymbolsToUse(-1);
    std::vector<TSymbolTypes> &sets = SymbolTypes();
    // Matches by id, as the grid row is no index into the list.
    sets.erase(std::remove_if(sets.begin(),
                              sets.end(),
                              [id](const TSymbolTypes &set) { return set.fID == id; }),
               sets.end());
    // selectedSetID read the current cell, so the current row is the one to go; removing it alone
    // avoids drawing the other rows' pictures again.
    fUi->SymbolsGrid->removeRow(fUi->SymbolsGrid->currentRow());
    update();
}

void TSymbolsListForm::EditBtnClick()
{
    const int id = selectedSetID();
    // With no row selected the settings keep their value, and the dialog still closes as accepted.
    if (id != -1) {
        explain(tdsSymbListAddSelect,
                kSelectingImages,
                QStringLiteral("The selected row of images will be used to replace the standard "
                               "set of symbols."),
                QStringLiteral("To revert to the standard symbols, click on the \"Use standard "
                               "symbols\" button."));
        settings().setSymbolsToUse(id);
    }
    accept();
}

void TSymbolsListForm::StandardBtnClick()
{
    // The same value DeleteBtnClick stores when the set in use is removed.
    settings().setSymbolsToUse(-1);
    accept();
}

void TSymbolsListForm::CloseBtnClick()
{
    // Leaves the choice of set as it is; sets added or deleted meanwhile have already been written
    // and stay so.
    accept();
}

void TSymbolsListForm::HelpBtnClick()
{
    showHelpTopic(kHelpContext);
}

void prepareSymbolsListForm()
{
    // Registers the form's pointer type with Qt's meta-type system, where it can be looked up by
    // name. Repeating the call gives the same type id.
    qRegisterMetaType<TSymbolsListForm *>();
}
