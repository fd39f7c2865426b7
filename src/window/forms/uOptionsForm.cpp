/*
 * Runs the settings dialog: FormShow fills the controls from the settings, remember notes the
 * value each then shows, and CloseBtnClick copies back the controls whose value differs from the
 * noted one. Tables at the top bind check boxes, fonts and programs to settings by control name,
 * looked up in fControls. Handlers such as those for colours, fonts, textures and the personal
 * list write to the settings at once, so Cancel does not undo them. While fFilling is set, the
 * handlers that test it do nothing. OK and Cancel both end in done, which writes the settings due
 * at closing.
 */
#include "window/forms/uOptionsForm.h"

#include "admin/forms/uLogOn.h"
#include "admin/forms/uManifestationsAndAnalysesForm.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uDiseaseListFile.h"
#include "admin/uSymFields.h"
#include "admin/uUserDetails.h"
#include "database/uConnectionString.h"
#include "database/uConnectionTransaction.h"
#include "database/uOptionsQueries.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uDiseaseListSelectForm.h"
#include "dataentry/forms/uSymbolsListForm.h"
#include "foundation/forms/uEmailSettingsForm.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/forms/uViewDrops.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uEnumCaptions.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uManifestations.h"
#include "ui_uOptionsForm.h"
#include "window/forms/uLeastForms.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

using Getter = bool (TViewAttributes::*)() const;
using Setter = void (TViewAttributes::*)(bool);

/** One check box and the flag it shows; OK copies it in its step. */
struct TFlagRow
{
    // The object name in the form's design. A name the form lacks compiles, but control() throws
    // for it when the dialog is filled.
    const char *control;
    // The numbered part of CloseBtnClick that copies this flag. It must be 1, 2, 4, 5, 8, 11 or
    // 12, the steps for which copyFlags is called there; with another number the box would show
    // the flag and OK would not store it.
    int step;
    Getter get;
    Setter set;
};

// The getter is given in full because getters differ in their first letter, while the setter is
// joined from set and Name: the DOBCB row becomes showDOB and setShowDOB. A wrong getter or setter
// fails at compile time, a wrong control name at run time.
#define LINEACOR_FLAG(control, step, reader, Name)                                                 \
    TFlagRow                                                                                       \
    {                                                                                              \
        control, step, &TViewAttributes::reader, &TViewAttributes::set##Name                       \
    }

// The check boxes bound to one flag each, with the OK step that copies them.
const TFlagRow kFlags[] = {
    // 1: the drawing's sizes.
    LINEACOR_FLAG("AlignedCB", 1, SymbolUnitsAligned, SymbolUnitsAligned),
    // 2: the symbol texts and the general page.
    LINEACOR_FLAG("FirstNameCB", 2, showFirstName, ShowFirstName),
    LINEACOR_FLAG("LastNameCB", 2, showLastName, ShowLastName),
    LINEACOR_FLAG("PreviousNameCB", 2, showPreviousName, ShowPreviousName),
    LINEACOR_FLAG("MaidenCB", 2, showMaiden, ShowMaiden),
    LINEACOR_FLAG("KnownAsCB", 2, showKnownAs, ShowKnownAs),
    LINEACOR_FLAG("DOBCB", 2, showDOB, ShowDOB),
    LINEACOR_FLAG("DODCB", 2, showDOD, ShowDOD),
    LINEACOR_FLAG("AgeCB", 2, showAge, ShowAge),
    LINEACOR_FLAG("AgeUpRCB", 2, showAgeUpR, ShowAgeUpR),
    LINEACOR_FLAG("CurrentAgeCB", 2, showCurrentAge, ShowCurrentAge),
    LINEACOR_FLAG("DiagAgeCB", 2, showDiagAge, ShowDiagAge),
    LINEACOR_FLAG("FullDiagCB", 2, showFullDiag, ShowFullDiag),
    LINEACOR_FLAG("ConfirmationsCB", 2, ShowConfirmations, ShowConfirmations),
    LINEACOR_FLAG("TestResultsCB", 2, showTestResults, ShowTestResults),
    LINEACOR_FLAG("TestDateCB", 2, ShowTestDate, ShowTestDate),
    LINEACOR_FLAG("IDsCB", 2, showIDs, ShowIDs),
    LINEACOR_FLAG("GivenIDCB", 2, showGivenID, ShowGivenID),
    LINEACOR_FLAG("SeqNumCB", 2, showSeqNum, ShowSeqNum),
    LINEACOR_FLAG("RomanCB", 2, showRomanNumerals, ShowRomanNumerals),
    LINEACOR_FLAG("CommentCB", 2, showComment, ShowComment),
    LINEACOR_FLAG("CommentTopLeftCB", 2, commentTopLeft, CommentTopLeft),
    LINEACOR_FLAG("AddressCB", 2, showAddress, ShowAddress),
    LINEACOR_FLAG("StreetCB", 2, showStreet, ShowStreet),
    LINEACOR_FLAG("TownCB", 2, showTown, ShowTown),
    LINEACOR_FLAG("CountyCB", 2, showCounty, ShowCounty),
    LINEACOR_FLAG("CountryCB", 2, showCountry, ShowCountry),
    LINEACOR_FLAG("ZipCB", 2, showZip, ShowZip),
    LINEACOR_FLAG("AddInfoCB", 2, showAddInfo, ShowAddInfo),
    LINEACOR_FLAG("SampleNumCB", 2, showSampleNum, ShowSampleNum),
    LINEACOR_FLAG("SampleDetailsCB", 2, showSampleDetails, ShowSampleDetails),
    LINEACOR_FLAG("EthnicityCB", 2, showEthnicity, ShowEthnicity),
    LINEACOR_FLAG("HealthNumCB", 2, showHealthNum, ShowHealthNum),
    LINEACOR_FLAG("AccessionCB", 2, showAccession, ShowAccession),
    LINEACOR_FLAG("DBIDCB", 2, showDBID, ShowDBID),
    LINEACOR_FLAG("ExternalIDCB", 2, showExternalID, ShowExternalID),
    LINEACOR_FLAG("SuggestPedIDCB", 2, suggestPedID, SuggestPedID),
    LINEACOR_FLAG("AllowExtDBEditCB", 2, AllowExtDBEdit, AllowExtDBEdit),
    LINEACOR_FLAG("TransferDOBCB", 2, transferDOBOK, TransferDOBOK),
    LINEACOR_FLAG("WarnExtUpdateCB", 2, WarnExtUpdate, WarnExtUpdate),
    LINEACOR_FLAG("NewPedigreeEmptyCB", 2, NewPedigreeIsEmpty, NewPedigreeIsEmpty),
    LINEACOR_FLAG("UseExtDiseaseListCB", 2, UseExtDiseaseList, UseExtDiseaseList),
    LINEACOR_FLAG("ConsultandCCB", 2, ConsultandC, ConsultandC),
    LINEACOR_FLAG("AlwaysPDCB", 2, AlwaysShowPD, AlwaysShowPD),
    // 4: markers.
    LINEACOR_FLAG("ShowMarkersCB", 4, ShowGeneticMarkers, ShowGeneticMarkers),
    // 5: manifestations, haplotypes, the description and the risk items.
    LINEACOR_FLAG("ShowManifCB", 5, ShowManifestationBox, ShowManifestationBox),
    LINEACOR_FLAG("DrawManifBoxCB", 5, DrawManifestationBox, DrawManifestationBox),
    LINEACOR_FLAG("DrawHapBoxCB", 5, DrawHapotypeBox, DrawHapotypeBox),
    LINEACOR_FLAG("PatternsCB", 5, UseHaplotypePatterns, UseHaplotypePatterns),
    LINEACOR_FLAG("DrawBoxCB", 5, drawPedigreeBox, DrawPedigreeBox),
    LINEACOR_FLAG("RomanPrintCB", 5, showRomanNumeralsOnPrintout, ShowRomanNumeralsOnPrintout),
    LINEACOR_FLAG("InitialsCB", 5, ShowInitials, ShowInitials),
    LINEACOR_FLAG("RiskInfoCB", 5, ShowRiskInfo, ShowRiskInfo),
    LINEACOR_FLAG("MMRCB", 5, ShowMMR, ShowMMR),
    LINEACOR_FLAG("BRCACB", 5, ShowBRCA, ShowBRCA),
    LINEACOR_FLAG("ERCB", 5, ShowER, ShowER),
    LINEACOR_FLAG("PrRCB", 5, ShowPrR, ShowPrR),
    LINEACOR_FLAG("HER2CB", 5, ShowHER2, ShowHER2),
    LINEACOR_FLAG("GradeCB", 5, ShowGrade, ShowGrade),
    LINEACOR_FLAG("MSICB", 5, ShowMSI, ShowMSI),
    LINEACOR_FLAG("OophorectomyCB", 5, ShowOophorectomy, ShowOophorectomy),
    LINEACOR_FLAG("MelanomaCB", 5, ShowMelanoma, ShowMelanoma),
    LINEACOR_FLAG("McKusickCB", 5, IncludeMcKusick, IncludeMcKusick),
    LINEACOR_FLAG("ICD10CB", 5, IncludeICD10, IncludeICD10),
    LINEACOR_FLAG("SNOMEDCB", 5, IncludeSNOMED, IncludeSNOMED),
    LINEACOR_FLAG("OtherCodeCB", 5, IncludeOtherCode, IncludeOtherCode),
    LINEACOR_FLAG("ShowDescriptionCB", 5, displayPedigreeDescription, DisplayPedigreeDescription),
    LINEACOR_FLAG("AcrossTopCB", 5, DisplayAcrossTop, DisplayAcrossTop),
    LINEACOR_FLAG("PedNumCB", 5, pedNum, PedNum),
    LINEACOR_FLAG("PedSizeCB", 5, pedSize, PedSize),
    LINEACOR_FLAG("PedNameCB", 5, pedName, PedName),
    LINEACOR_FLAG("PedCommentCB", 5, pedComment, PedComment),
    LINEACOR_FLAG("DatePrintedCB", 5, pedDatePrinted, PedDatePrinted),
    LINEACOR_FLAG("DateCreatedCB", 5, pedCreated, PedCreated),
    LINEACOR_FLAG("CreatedByCB", 5, pedCreatedBy, PedCreatedBy),
    LINEACOR_FLAG("DateUpdatedCB", 5, pedUpdated, PedUpdated),
    LINEACOR_FLAG("UpdatedByCB", 5, pedUpdatedBy, PedUpdatedBy),
    LINEACOR_FLAG("ReviewDateCB", 5, pedReview, PedReview),
    LINEACOR_FLAG("ReviewByCB", 5, pedReviewBy, PedReviewBy),
    LINEACOR_FLAG("ReviewReasonCB", 5, pedReviewReason, PedReviewReason),
    LINEACOR_FLAG("ConsangCB", 5, consangShown, ConsangShown),
    LINEACOR_FLAG("InfoSrcCB", 5, infoSrc, InfoSrc),
    LINEACOR_FLAG("EthnicCB", 5, ethnic, Ethnic),
    // 8: user items and spacing.
    LINEACOR_FLAG("ShowUserFieldsCB", 8, showUserFields, ShowUserFields),
    LINEACOR_FLAG("PropSpacingCB", 8, PropSpacing, PropSpacing),
    // 11: pop-up information and the user items.
    LINEACOR_FLAG("UsePopupCB", 11, UsePopup, UsePopup),
    LINEACOR_FLAG("PopupCommentCB", 11, PopupComment, PopupComment),
    LINEACOR_FLAG("PopupAddInfoCB", 11, AddInfoPopup, AddInfoPopup),
    LINEACOR_FLAG("PopupAddressCB", 11, AddressPopup, AddressPopup),
    LINEACOR_FLAG("PopupExtraCB", 11, ExtraPopup, ExtraPopup),
    LINEACOR_FLAG("PopupTestCB", 11, TestPopup, TestPopup),
    LINEACOR_FLAG("PopupNameCB", 11, NamePopup, NamePopup),
    LINEACOR_FLAG("PopupManifCB", 11, ManifPopup, ManifPopup),
    LINEACOR_FLAG("PopupDatesCB", 11, DOBDOD, DOBDOD),
    LINEACOR_FLAG("PrintPopupCB", 11, PrintPopup, PrintPopup),
    LINEACOR_FLAG("LettersFromUserCB", 11, getLettersFromUser, GetLettersFromUser),
    LINEACOR_FLAG("LettersFromFolderCB", 11, getLettersFromFolder, GetLettersFromFolder),
    LINEACOR_FLAG("SimplePositioningCB", 11, useSimplePositioning, UseSimplePositioning),
    LINEACOR_FLAG("UseAssocCB", 11, UseSymbolAssociations, UseSymbolAssociations),
    // 12: analyses, import and drawing.
    LINEACOR_FLAG("LimitGensCB", 12, LimitToGenerationsOutput, LimitToGenerationsOutput),
    LINEACOR_FLAG("Age40CB", 12, Age40, Age40),
    LINEACOR_FLAG("IgnoreAnchorsCB", 12, IgnoreAnchors, IgnoreAnchors),
    LINEACOR_FLAG("SaveSnapshotsCB", 12, SaveSnapshots, SaveSnapshots),
    LINEACOR_FLAG("AddMissingParentsCB", 12, AddMissingParents, AddMissingParents),
    LINEACOR_FLAG("AlwaysColourCB", 12, AlwaysOutputInColour, AlwaysOutputInColour),
    LINEACOR_FLAG("CentrePedigreeCB", 12, CentrePedigreeInWindow, CentrePedigreeInWindow),
    LINEACOR_FLAG("CloseMarkersCB", 12, haplotypeCloseMrkrs, HaplotypeCloseMrkrs),
    LINEACOR_FLAG("ShowBoadiceaDialogCB", 12, showBoadiceaDialog, ShowBoadiceaDialog),
};

#undef LINEACOR_FLAG

/** The seven drawing-control boxes, by bit. */
const char *const kDrawingControlBoxes[] = {"DetectConCB",
                                            "KinshipCB",
                                            "PartnershipNameCB",
                                            "CommentOnScreenCB",
                                            "CrossedLinesCB",
                                            "NoIssueCB",
                                            "RelCommentCB"};

/** The twelve description items "Show All" ticks. */
const char *const kDescriptionItems[] = {"PedNumCB",
                                         "PedSizeCB",
                                         "PedNameCB",
                                         "PedCommentCB",
                                         "DatePrintedCB",
                                         "DateCreatedCB",
                                         "CreatedByCB",
                                         "DateUpdatedCB",
                                         "UpdatedByCB",
                                         "ReviewDateCB",
                                         "ReviewByCB",
                                         "ReviewReasonCB"};

/** The risk items "Show risk items" unticks. */
const char *const kRiskItems[] = {"MMRCB", "BRCACB", "ERCB", "PrRCB", "MSICB", "OophorectomyCB"};

/** The controls of the "Encryption" page that show settings. */
const char *const kEncryptionControls[] = {"PassKeyEdit",
                                           "SenderAddrEdit",
                                           "SenderNameEdit",
                                           "TargetAddrEdit",
                                           "TargetNameEdit",
                                           "SubjectEdit",
                                           "ContentMemo",
                                           "EncryptRG"};

/** The stored fonts' sample labels and buttons, in the stored fonts' order. */
struct TFontRow
{
    const char *button;
    const char *sample;
};
// The order ties several places together: row n belongs to originalFont(n), fSampleFonts[n] and
// entry n of the working array in CloseBtnClick. A row moved here must move there too, or OK would
// copy a sample into another font.
const TFontRow kFonts[] = {{"TextFontBtn", "TextFontLbl"},
                           {"DiseasesFontBtn", "DiseasesFontLbl"},
                           {"HeadingFontBtn", "HeadingFontLbl"},
                           {"SubHeadingFontBtn", "SubHeadingFontLbl"},
                           {"CommentFontBtn", "CommentFontLbl"},
                           {"MarkersFontBtn", "MarkersFontLbl"},
                           {"PopupFontBtn", "PopupFontLbl"}};
// Names for the rows of kFonts, in the same order: kHeadingFont is 2, and kFonts[2] is the heading
// row. chooseFont compares its argument with three of them.
enum {
    kTextFont,
    kDiseasesFont,
    kHeadingFont,
    kSubHeadingFont,
    kCommentFont,
    kMarkersFont,
    kPopupFont
};

/** The outside programs' controls: the prefix of their names, the kind and the help topic. */
struct TProgramRow
{
    // Control names are made by joining this with Edit, Available and Btn, and with HelpBtn when
    // the row has a help topic: IBIS gives IBISEdit, IBISAvailable, IBISBtn and IBISHelpBtn. The
    // form must have all of them, as control() throws for a missing one.
    const char *prefix;
    eAnalyses kind;
    int help; // -1: the button does nothing
};
const TProgramRow kPrograms[] = {{"MLINK", LINKAGEPackage, -1},
                                 {"IBIS", TyrerCuzickPackage, 22},
                                 {"Dot", eaDot, 1770},
                                 {"BayesMendel", BayesMendelPackage, 20},
                                 {"Merlin", eaMerlin, 22}};

/** The help topic of each page, by its place in an administrator's dialog; -1 none. */
const int kPageHelp[] = {360, 370, 380, 390, 365, 400, 375, 410, 385, 395, 405, 1920, -1};

/** The addresses the BOADICEA list offers beside the stored one. */
const char *const kBoadiceaAddresses[] = {"https://www.canrisk.org/",
                                          "https://canrisk.org/boadicea/"};

// Widens the narrow literals of the tables, one character for each byte.
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

/** A value as the user sees it, to tell whether it changed during a showing. */
QVariant shownValue(const QWidget *control)
{
    // A kind of widget that none of the tests knows gives an invalid value. remember leaves such a
    // widget out, so it does not count as changed.
    if (auto *box = qobject_cast<const QCheckBox *>(control))
        return box->isChecked();
    if (auto *spin = qobject_cast<const QSpinBox *>(control))
        return spin->value();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *list = qobject_cast<const QListWidget *>(control)) {
        // Each row adds its text and its check state: a row "Foo" gives "Foo2" when ticked and
        // "Foo0" when not. A tick, a new row, a removed row or another order therefore all make
        // the value differ.
        QStringList state;
        for (int n = 0; n < list->count(); ++n)
            state << list->item(n)->text() + QString::number(list->item(n)->checkState());
        return state;
    }
    if (qobject_cast<const QGroupBox *>(control)) {
        const auto radios = control->findChildren<QRadioButton *>();
        // A group box without radio buttons is a mere frame and has no value. With buttons, the
        // value is the place of the ticked one in the order findChildren gives, or -1 when none is
        // ticked.
        if (radios.isEmpty())
            return {};
        for (int n = 0; n < radios.size(); ++n) {
            if (radios[n]->isChecked())
                return n;
        }
        return -1;
    }
    return {};
}

/** The radio button ticked in a group, -1 none. */
int radioIndex(const QWidget *group)
{
    // Counts the buttons in the same order as setRadioIndex, so an index written by one is read as
    // the same button by the other.
    return shownValue(group).toInt();
}

void setRadioIndex(QWidget *group, int index)
{
    const auto radios = group->findChildren<QRadioButton *>();
    for (int n = 0; n < radios.size(); ++n) {
        // A ticked button in an exclusive group refuses to be unticked by code, so exclusiveness
        // is off during the change. This is what lets an index of -1 clear the whole group.
        radios[n]->setAutoExclusive(false);
        radios[n]->setChecked(n == index);
        radios[n]->setAutoExclusive(true);
    }
}

void colourPanel(QLabel *panel, TColor colour)
{
    panel->setAutoFillBackground(true);
    // name() gives the colour as # and six hexadecimal digits, so an alpha value would be dropped.
    panel->setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(colour).name()));
}

/** The font the font dialog gives, kept in the stored font's colour and character set. */
TFont fromQFont(const QFont &font, const TFont &former)
{
    TFont result = former;
    result.Name = font.family();
    // pointSize is -1 for a font that was sized in pixels; the former size is kept then.
    const int points = font.pointSize() > 0 ? font.pointSize() : former.size();
    result.setSize(points);
    // Built up from nothing, so that a style the user took off in the dialog is taken off here as
    // well.
    TFontStyles style = 0;
    if (font.bold())
        style |= fsBold;
    if (font.italic())
        style |= fsItalic;
    if (font.underline())
        style |= fsUnderline;
    if (font.strikeOut())
        style |= fsStrikeOut;
    result.Style = style;
    return result;
}

/**
 * The users' table as the grid shows it: the connection strings read-only with their password
 * items masked, every text of them at most 1024 characters.
 */
class TUsersGridModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The columns to mask, by number. openUsersGrid fills the set from the table's record; an
    // identity proxy keeps the source's columns, so the same numbers hold in the grid.
    QSet<int> guardedColumns;

    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant value = QIdentityProxyModel::data(index, role);
        // The edit and tool tip roles are masked like the display role, since each would otherwise
        // hand out the stored string. The cut to 1024 characters comes after the masking, so that
        // withoutPassword sees the whole string and not one cut in the middle of an item.
        if (guardedColumns.contains(index.column())
            && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole))
            return withoutPassword(value.toString()).left(1024);
        return value;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
        // The grid holds the masked text, so an edit would write the mask over the stored
        // connection string.
        if (guardedColumns.contains(index.column()))
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }
};

/** Lines of a tree: each item's text after one tab per level. */
void treeLines(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    // The top level has depth 0 and gets no tab, a grandchild gets two. A parent's line comes
    // before its children's, and the text can be turned back into a tree by
    // TDiseaseList::fromLines, as loadPersonalTree does.
    lines << QString(depth, QLatin1Char('\t')) + item->text(0);
    for (int n = 0; n < item->childCount(); ++n)
        treeLines(item->child(n), depth + 1, lines);
}

void addListItems(QTreeWidgetItem *parent, const TDiseaseListItem &item)
{
    for (const auto &child : item.children) {
        // The parent item owns the new node, so clearing the tree deletes the whole branch. The
        // call below then adds the next level in the same way, however deep the list goes.
        auto *node = new QTreeWidgetItem(parent, QStringList{child->text});
        addListItems(node, *child);
    }
}

void fillTree(QTreeWidget &tree, const TDiseaseList &list)
{
    // Clearing first makes the function fit for a refill. Items held from before, the current one
    // among them, no longer exist afterwards.
    tree.clear();
    // The root of the list is not shown itself; its children become the top-level items.
    for (const auto &child : list.root().children) {
        auto *node = new QTreeWidgetItem(&tree, QStringList{child->text});
        addListItems(node, *child);
    }
}

/**
 * Makes every page at least as wide as its content asks beside a vertical scroll bar, so that
 * pages scroll downwards only and no column is cut at the right.
 */
void fitPagesToTheirContent(const QWidget &form)
{
    for (QScrollArea *page : form.findChildren<QScrollArea *>()) {
        if (const QWidget *body = page->widget()) {
            const int scrollBar =
                page->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, page);
            // With a body that asks for 500 pixels, a frame of 1 and a scroll bar of 16, the page
            // gets 500 + 2 + 16 = 518. Room for the bar is counted even while it is hidden, so
            // that it covers no column when it appears.
            page->setMinimumWidth(body->sizeHint().width() + 2 * page->frameWidth()
                                  + scrollBar);
        }
    }
}

} // namespace

template <typename T> T *TOptionsForm::control(const char *objectName) const
{
    // Works only after the constructor has filled fControls. An unknown name and a widget of
    // another class both give null here, so a mistake in one of the tables ends in an exception
    // that names the control and not in a null pointer used later.
    T *widget = qobject_cast<T *>(fControls.value(QLatin1String(objectName)));
    if (!widget)
        throw std::logic_error(std::string("The settings dialog has no control ") + objectName);
    return widget;
}

// Takes the program's shared settings; the construction itself is done by the other constructor.
TOptionsForm::TOptionsForm(QWidget *parent)
    : TOptionsForm(::settings(), parent)
{}

TOptionsForm::TOptionsForm(TViewAttributes &settings, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TOptionsForm>())
    , fSettings(settings)
{
    fUi->setupUi(this);
    setObjectName(QStringLiteral("TOptionsForm"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    QPalette background = palette();
    background.setColor(QPalette::Window, toQColor(11464439));
    setPalette(background);
    // This must come after setupUi, which makes the widgets. Widgets without a name are left out,
    // as they would all share one empty key. The tables, remember and changed find their controls
    // through this map, and fillUserTables adds its lists to it later.
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty())
            fControls.insert(widget->objectName(), widget);
    }
    fUsersPage = fUi->UsersTab;

    // Controls the Part keeps out of sight.
    fUi->EmailSettingsBtn->hide();
    // The boxes hidden here and in the loop below are still in kFlags: they are filled and
    // compared like the others. As the user cannot tick them, OK leaves their flags as they are.
    fUi->PatternsCB->hide();
    for (const char *hidden : {"AccessionCB", "DBIDCB", "ExternalIDCB"})
        control<QCheckBox>(hidden)->hide();
    // The captions are added in the enum's order, so the row number is the value: fillControls
    // sets it as the current index and CloseBtnClick casts the index back to eProbandPos.
    for (const char *caption : enumCaptions<eProbandPos>)
        fUi->ProbandPosCB->addItem(text(caption));
    // The row number is used as an eMarkerPrintTypes value, so these three texts must stay in the
    // order of that enum.
    fUi->AlleleDisplayCB->addItems({QStringLiteral("Simple text"),
                                    QStringLiteral("Separated Text"),
                                    QStringLiteral("Boxed Text")});
    fUi->DiseaseTree->setHeaderHidden(true);
    fUi->DiseaseTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fUi->FormManifLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fUi->PersonalTree->setHeaderHidden(true);
    fUi->FoldersGrid->setColumnCount(4);
    // fillFoldersGrid writes rows 1 to 4 and leaves row 0 empty, which makes five.
    fUi->FoldersGrid->setRowCount(5);
    fUi->FoldersGrid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < 5; ++row)
        fUi->FoldersGrid->setRowHeight(row, 32);
    // Connected last, so that filling the combo boxes above cannot call a handler of a half-built
    // dialog.
    connectHandlers();
}

TOptionsForm::~TOptionsForm() = default;

int TOptionsForm::pageCount() const
{
    return fUi->AttributesPgCtl->count();
}

int TOptionsForm::pageKind(int index) const
{
    if (index < 0 || index >= pageCount())
        return -1;
    // A kind is a page's place in a dialog that still has the users' page. Once that page is gone,
    // the pages after it have moved one place to the left: if pgUsers were 5, index 5 would now be
    // the page of kind 6, while index 4 would still be kind 4.
    return fUsersPageRemoved && index >= pgUsers ? index + 1 : index;
}

bool TOptionsForm::changedThisShowing(const QString &objectName) const
{
    QWidget *widget = fControls.value(objectName);
    // A control that was not noted counts as unchanged. The comparison is with the value first
    // shown and not with the last edit, so a box ticked and unticked again is no change, and OK
    // leaves its setting alone.
    return widget && fShown.contains(widget) && fShown.value(widget) != shownValue(widget);
}

bool TOptionsForm::changed(const char *objectName) const
{
    return changedThisShowing(QLatin1String(objectName));
}

void TOptionsForm::rememberControl(QWidget *control)
{
    // Makes the value shown now the one to compare with. Code that fills controls after remember
    // has run must call this, or OK would take the refill for an edit of the user.
    fShown.insert(control, shownValue(control));
}

void TOptionsForm::remember()
{
    fShown.clear();
    for (QWidget *widget : std::as_const(fControls)) {
        const QVariant value = shownValue(widget);
        if (value.isValid())
            fShown.insert(widget, value);
    }
}

// ---- Showing ----

void TOptionsForm::showEvent(QShowEvent *event)
{
    // A window can get a show event again within one showing, as when it is restored after being
    // minimised. The flag keeps such an event from filling the controls over the user's edits;
    // done clears it, so that the next opening fills them afresh.
    if (!fShownThisTime)
        FormShow();
    QDialog::showEvent(event);
    // Centred on a window near the screen's edge, the dialog would run off it.
    keepFormOnScreen(this);
}

void TOptionsForm::FormShow()
{
    fShownThisTime = true;
    // The fills below change controls that already have handlers. Those that would store a value
    // or fill a page, such as HeadingSetChanged and pageShow, test this flag and return.
    fFilling = true;
    const bool administrator = UserDetails().isAdministrator();
    fillControls();
    // 1.
    if (administrator) {
        openUsersGrid();
        // setText does not send textEdited, so showing the number does not run CheckOutChanged.
        fUi->CheckOutEdit->setText(QString::number(fSettings.checkOutDuration()));
    } else if (!fUsersPageRemoved) {
        // removeTab takes the page out of the tabs without deleting it, so its controls can still
        // be looked up by name. The flag set below makes pageKind count one further from there on
        // and keeps a later showing from removing a tab again.
        const int index = fUi->AttributesPgCtl->indexOf(fUsersPage);
        fUi->AttributesPgCtl->removeTab(index);
        fUsersPageRemoved = true;
    }
    fUi->CheckOutEdit->setVisible(administrator);
    fUi->CheckOutEdit->setEnabled(administrator);
    fUi->CheckOutLbl->setVisible(administrator);
    fUi->UserSymbolsBtn->setVisible(administrator);
    // 2.
    fUi->CurrentUserLbl->setText(QStringLiteral("Current user: ") + UserDetails().Name());
    fUi->DiseaseListLbl->setText(QStringLiteral("Current disease list: ")
                                 + diseaseListCaption(UserDetails().diseaseList()));
    // 3. to 5.
    fillUserTables();
    fillPrograms();
    // The spacing check is offered when the dialog opens with activeTab at the drawing page. The
    // tick is meant for one showing, so it is taken off at each fill.
    const bool onDrawing = activeTab == pgDrawing;
    fUi->CheckSpacingCB->setChecked(false);
    fUi->CheckSpacingCB->setVisible(onDrawing);
    // 6. and 7.
    loadDiseaseTree();
    // The list may have become the common one.
    fUi->DiseaseListLbl->setText(QStringLiteral("Current disease list: ")
                                 + diseaseListCaption(UserDetails().diseaseList()));
    // Nothing is selected yet on either side. A click in the disease tree enables the add button,
    // a click in the list the delete button.
    fUi->AddDiagBtn->setEnabled(false);
    fUi->DelDiagBtn->setEnabled(false);
    fSettings.setPersonalDiagnosesChanged(false);
    loadPersonalTree();
    // OK writes the diagnosis list back only after an add or a delete has set this.
    fManifestationsAdded = false;

    // A value outside the tabs leaves the current page as it is. The users' page has been removed
    // by now if it had to be, so the count is the final one.
    if (activeTab >= 0 && activeTab < pageCount())
        fUi->AttributesPgCtl->setCurrentIndex(activeTab);
    // The order of these steps matters: the values are noted once all controls are filled, then
    // fFilling is cleared, and pageShow comes after that because it returns at once while the flag
    // is set.
    remember();
    fFilling = false;
    pageShow(fUi->AttributesPgCtl->currentIndex());
    // Done last because the texts and lists filled in above change the size the pages ask for.
    fitPagesToTheirContent(*this);
}

void TOptionsForm::fillControls()
{
    TViewAttributes &s = fSettings;
    for (const TFlagRow &row : kFlags)
        control<QCheckBox>(row.control)->setChecked((s.*row.get)());
    // A box's place in the table is its value in the enum: DetectConCB at 0 shows
    // eDrawingControls(0). CloseBtnClick reads the boxes back by the same places.
    for (size_t bit = 0; bit < std::size(kDrawingControlBoxes); ++bit)
        control<QCheckBox>(kDrawingControlBoxes[bit])
            ->setChecked(s.DrawingControls().contains(eDrawingControls(bit)));

    // General.
    colourPanel(fUi->bkColourPanel, s.bkColour());
    fUi->ProbandPosCB->setCurrentIndex(s.defaultProbandPos());
    fUi->TextureCB->clear();
    // Each row shows the bare file name and carries the whole path as its data. Rows follow
    // TextureFileNames, so a row number can be used as a texture index, with -1 for no texture.
    for (const QString &file : s.TextureFileNames())
        fUi->TextureCB->addItem(QFileInfo(file).fileName(), file);
    fUi->TextureCB->setCurrentIndex(s.TextureFilenameIndex());
    fUi->RezuzUserEdit->setText(UserDetails().RezuzUserName());
    setRadioIndex(fUi->HealthNumRG, s.HealthNumFormat());

    // Drawing.
    fUi->SymRadiusSE->setValue(s.HalfSymWidth() / 10);
    // This box, like the one for the radius, counts in tens: a stored 250 shows as 25, and OK
    // multiplies by 10 again. A stored 255 shows as 25 too, but it stays 255 unless the user
    // changes the box, because OK writes changed controls only.
    fUi->SepUnitsSE->setValue(s.storedSeparationUnits() / 10);
    // Shows the factor in per cent. The small addition makes up for factors a float holds slightly
    // too low: 0.29 is held as about 0.28999999, times 100 is 28.999999, and cutting that off
    // would show 28 where 29 was set.
    fUi->ScalingSE->setValue(int(std::trunc(double(s.scaling()) * 100.0 + 1e-6)));
    fUi->SymLineSE->setValue(s.storedSymLineWidth());
    fUi->BoxLineSE->setValue(s.storedBoxLineWidth());
    fUi->RelLineSE->setValue(s.storedRelLineWidth());
    fUi->SibLineSE->setValue(s.storedSibLineHt());
    fUi->VertSepSE->setValue(s.VerticalSeparation());
    fUi->HorzSepSE->setValue(s.HorizontalSeparation());
    const int line = s.RelLinePosSetting();
    // The buttons leave out the value right after rlBelow, so higher values move down by one: if
    // rlBelow were 1, value 3 would be button 2, while 0 and 1 keep their places. The toggled
    // handler in connectHandlers moves them up again.
    setRadioIndex(fUi->RelLinePosRG, line > rlBelow ? line - 1 : line);

    // Fonts: the stored ones, which the font file keeps.
    const int ppi = TViewAttributes::screenPixelsPerInch();
    for (size_t n = 0; n < fSampleFonts.size(); ++n) {
        // The sample starts as a copy of the stored font. Only a font whose flag is set afterwards
        // by chooseFont is copied to the font in use on OK.
        fSampleFonts[n] = s.originalFont(int(n));
        fSampleChanged[n] = false;
        control<QLabel>(kFonts[n].sample)->setFont(toQFont(fSampleFonts[n], ppi));
    }

    // Manifestations.
    fUi->ManifHeadingEdit->setText(s.ManifestationListHeading());
    colourPanel(fUi->ManifBoxColourPanel, s.manifestationBoxColour());
    fillSymbolMeanings();
    setRadioIndex(fUi->DCISRG, s.DCISTreatment());

    // Diagnoses on the individual form.
    fUi->FormManifLB->clear();
    fUi->FormManifLB->addItems(s.FormManifestations());

    // Description.
    fUi->HeadingEdit->setText(s.heading());
    colourPanel(fUi->PedBoxColourPanel, s.pedBoxColour());
    colourPanel(fUi->SrcTxtColourPanel, s.SrcTxtColour());
    fUi->VertOffsetEdit->setText(QString::number(s.PBVertOffset()));

    // Analyses.
    fUi->GensLimitSE->setValue(s.GenerationsLimit());
    fUi->BoadiceaCB->clear();
    // The stored address gets the first row, unless it is empty. The fixed ones follow where they
    // are not in the list yet, so a stored address equal to one of them appears once.
    if (!s.BoadiceaURL().isEmpty())
        fUi->BoadiceaCB->addItem(s.BoadiceaURL());
    for (const char *address : kBoadiceaAddresses) {
        if (fUi->BoadiceaCB->findText(text(address)) < 0)
            fUi->BoadiceaCB->addItem(text(address));
    }
    fUi->BoadiceaCB->setCurrentText(s.BoadiceaURL());

    fillEncryption();
    fillMarkersPage();

    // Pop-up information.
    fUi->PopupMaxEdit->setText(QString::number(s.PopupMax()));
    fUi->PopupLagEdit->setText(QString::number(s.PopupLag()));
    fUi->PopupHeadingEdit->setText(s.PopupHeading());
    colourPanel(fUi->PopupColourPanel, s.PopupColour());
    colourPanel(fUi->PopupGradientPanel, s.PopupGradientColour());
}

void TOptionsForm::fillSymbolMeanings()
{
    QListWidget *list = fUi->SymbolsCLB;
    // Without this, each tick set below would send itemChanged, and SymbolMeaningChanged would
    // change other rows in the middle of the fill.
    const QSignalBlocker blocker(list);
    list->clear();
    // Row 0 is a command and not a symbol type, so row n stands for eSymbolTypes(n - 1): row 3 is
    // type 2. Code that reads the rows back must start at row 1.
    list->addItem(QStringLiteral("Show all items"));
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
        list->addItem(symbolTypeCaption(eSymbolTypes(mark)));
    const TSymbolSets checked = fSettings.SymbolsChecked();
    for (int n = 0; n < list->count(); ++n) {
        QListWidgetItem *item = list->item(n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // n is tested first, so that row 0 does not ask for type -1; that row starts unticked at
        // each fill.
        const bool ticked = n > 0 && checked.contains(eSymbolTypes(n - 1));
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TOptionsForm::fillUserTables()
{
    QTabWidget *tables = fUi->UserTablesPgCtl;
    while (tables->count() > 0) {
        // The lists of an earlier showing leave both maps before they are deleted. A pointer left
        // behind would be used by the next remember, which goes through all of fControls.
        QWidget *page = tables->widget(0);
        fControls.remove(page->objectName());
        fShown.remove(page);
        tables->removeTab(0);
        delete page;
    }
    for (int table = 0; table < fSettings.numUserTables(); ++table) {
        auto *list = new QListWidget(tables);
        // The table's number makes the name unique, and the name is the key under which
        // CloseBtnClick asks whether the list has changed.
        list->setObjectName(QStringLiteral("UserTable%1").arg(table));
        const TUserFieldSet chosen = fSettings.userFields(table);
        for (const auto &[position, name] : fSettings.userTableFields(table)) {
            auto *item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The field's position travels with the row, because a row number need not equal it: a
            // table may list its fields at positions 2 and 5 in rows 0 and 1. OK collects these
            // positions and not the rows.
            item->setData(Qt::UserRole, position);
            item->setCheckState(chosen.count(position) ? Qt::Checked : Qt::Unchecked);
        }
        // Tabs are added in table order, so tab n is table n; CloseBtnClick passes the tab's
        // number to setUserFields.
        tables->addTab(list, fSettings.getTableNames(table));
        fControls.insert(list->objectName(), list);
    }
}

void TOptionsForm::fillPrograms()
{
    for (const TProgramRow &row : kPrograms) {
        const QString prefix = text(row.prefix);
        // The byte array that toLatin1 makes lives until the end of the whole statement, long
        // enough for control to read the name from it.
        control<QLineEdit>((prefix + QStringLiteral("Edit")).toLatin1().constData())
            ->setText(fSettings.analysisLocation(row.kind));
        QCheckBox *available =
            control<QCheckBox>((prefix + QStringLiteral("Available")).toLatin1().constData());
        // A program whose lookup throws is shown as not available, so that one bad entry does not
        // keep the dialog from opening.
        try {
            available->setChecked(fSettings.getAnalysis(row.kind).isAvailable());
        } catch (const std::exception &) {
            available->setChecked(false);
        }
    }
}

void TOptionsForm::fillEncryption()
{
    const QSignalBlocker blocker(fUi->PassKeyEdit);
    fUi->PassKeyEdit->setText(fSettings.storedPassKey());
    fUi->SenderAddrEdit->setText(fSettings.SenderAddr());
    fUi->SenderNameEdit->setText(fSettings.SenderName());
    fUi->TargetAddrEdit->setText(fSettings.TargetAddr());
    fUi->TargetNameEdit->setText(fSettings.TargetName());
    fUi->SubjectEdit->setText(fSettings.MsgSubject());
    fUi->ContentMemo->setPlainText(fSettings.MsgContent());
    // Button 1 stands for encryption and button 0 for none. The panel with the addresses and the
    // message follows this choice, here and in the toggled handler of Encrypt1.
    setRadioIndex(fUi->EncryptRG, fSettings.emailEncrypt() ? 1 : 0);
    fUi->EmailPanel->setVisible(fSettings.emailEncrypt());
}

void TOptionsForm::fillMarkersPage()
{
    // The function runs inside FormShow's fill and also by itself, from pageShow and
    // SaveHeadingSetAsClick. The flag is therefore put back to its former value at the end and not
    // simply cleared, which would end FormShow's quiet too early. While it is set, the index
    // changes of HeadingSetCB are not taken for a choice.
    const bool filling = fFilling;
    fFilling = true;
    fUi->HeadingSetCB->clear();
    fUi->HeadingSetCB->addItems(fSettings.HeadingSetNames());
    fUi->HeadingSetCB->setCurrentIndex(fSettings.CurrentHeading());
    fUi->HapStatusEdit->setText(QString::number(fSettings.HapStatusNum()));
    fUi->NormalEdit->setText(fSettings.CurrentNHeading());
    fUi->AffectedEdit->setText(fSettings.CurrentAHeading());
    fUi->QueryEdit->setText(fSettings.CurrentQHeading());
    QStringList chromosomes;
    // Without a database module, or when reading the list fails, the box offers just the stored
    // value. Clearing in the handler drops what may have been read before the failure.
    if (TPedigreeDataModule *module = PedigreeDataModule()) {
        try {
            module->getChromosomeList(chromosomes);
        } catch (const std::exception &) {
            chromosomes.clear();
        }
    }
    const QString current = fSettings.ChromosomeOrSet();
    // A stored value missing from the list is put first. Otherwise indexOf below would give -1 and
    // the box would show nothing.
    if (!current.isEmpty() && !chromosomes.contains(current))
        chromosomes.prepend(current);
    fUi->ChromosomeCB->clear();
    fUi->ChromosomeCB->addItems(chromosomes);
    fUi->ChromosomeCB->setCurrentIndex(int(chromosomes.indexOf(current)));
    fUi->AlleleDisplayCB->setCurrentIndex(fSettings.MarkerPrintType());
    fFilling = filling;
}

void TOptionsForm::fillFoldersGrid()
{
    QTableWidget *grid = fUi->FoldersGrid;
    const QString names[] = {QStringLiteral("publicDataDir"),
                             QStringLiteral("privateDataDir"),
                             QStringLiteral("dllPathname"),
                             QStringLiteral("CommonDataPathName")};
    const QString paths[] = {folders::commonDataFolder(),
                             folders::perUserDataFolder(),
                             folders::libraryFolder(),
                             UserDetails().CommonDataPathName()};
    grid->clearContents();
    // Grid row 0 stays empty, so a row takes the name and the path one place before it: row 1
    // shows publicDataDir and row 4 CommonDataPathName.
    for (int row = 1; row <= 4; ++row) {
        const QString &path = paths[row - 1];
        grid->setItem(row, 2, new QTableWidgetItem(names[row - 1]));
        grid->setItem(row, 3, new QTableWidgetItem(path));
        // A path that names a file counts as not existing: the mark and "Yes" are for folders.
        const bool exists = !path.isEmpty() && QFileInfo(path).isDir();
        grid->setItem(
            row, 0, new QTableWidgetItem(exists ? QStringLiteral("  \u221A") : QString()));
        grid->setItem(
            row, 1, new QTableWidgetItem(exists ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
}

void TOptionsForm::loadDiseaseTree()
{
    fUi->DiseaseTree->clear();
    const QString folder = folders::withSlash(UserDetails().CommonDataPathName());
    QString fileName = folder + UserDetails().diseaseList();
    // A user without a list names the folder itself, which is no list either.
    if (!QFileInfo(fileName).isFile()) {
        // When the user's own file is missing the common list is tried. If that is missing too,
        // the tree stays empty and the user is told nothing.
        const QString fallback = folder + QString::fromUtf16(kFallbackDiseaseList);
        if (!QFileInfo(fallback).isFile())
            return;
        fileName = fallback;
        try {
            // This changes the user's list and not just what the tree shows, which is why FormShow
            // sets the disease list label a second time after this method.
            UserDetails().setDiseaseList(QString::fromUtf16(kFallbackDiseaseList));
        } catch (const std::exception &) {
            // Reported by the user object; the list is shown all the same.
        }
    }
    TDiseaseList list;
    if (!list.read(fileName)) {
        // The file is there but could not be read. The tree was cleared at the start, so it stays
        // empty behind the message.
        showMessageDialog(QStringLiteral("Individual data form"),
                          QStringLiteral("Loading individual data"),
                          QStringLiteral("Unable to open the diagnosis file. \r\n") + fileName
                              + QStringLiteral("\r\nThis is often due to a restart of Lineacor.")
                              + QStringLiteral("\r\nTry restarting after a short pause. Sorry."),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    fUi->DiseaseFileLbl->setText(QFileInfo(fileName).fileName());
    fillTree(*fUi->DiseaseTree, list);
}

void TOptionsForm::loadPersonalTree()
{
    // Reads the lines in the form personalListChanged stores them, with one tab for each level.
    fillTree(*fUi->PersonalTree, TDiseaseList::fromLines(fSettings.personalDiagnoses()));
}

void TOptionsForm::openUsersGrid()
{
    QTableView *grid = fUi->UsersGrid;
    // The model is made once for the dialog; a later showing keeps it, along with the column
    // widths.
    if (grid->model())
        return;
    QSqlTableModel *users = openUsersModel(grid);
    if (!users)
        return;
    auto *shown = new TUsersGridModel(grid);
    const QSqlRecord record = users->record();
    for (const char *name : {"CheckInOutDBConnectionString",
                             "CheckInOutUserConnectionString",
                             "CheckInOutConnection"}) {
        // A table without the field gives -1, which must not get into the set of columns.
        const int column = record.indexOf(QLatin1String(name));
        if (column >= 0)
            shown->guardedColumns.insert(column);
    }
    // The masked columns are known before the model reaches the view, so already the first text
    // the grid asks for is masked.
    shown->setSourceModel(users);
    grid->setModel(shown);
    // Password hashes never show; passwords change through "Change password:".
    const int password = record.indexOf(QStringLiteral("Password"));
    if (password >= 0)
        grid->setColumnHidden(password, true);
    const int widths[] = {64, 160, 100, 100};
    // Stops early when the table has fewer than four columns.
    for (int n = 0; n < 4 && n < record.count(); ++n)
        grid->setColumnWidth(n, widths[n]);
}

void TOptionsForm::pageShow(int index)
{
    // Removing the users' page and setting the current page in FormShow both can send
    // currentChanged. Those calls end here, and FormShow calls this once itself when everything is
    // filled.
    if (fFilling)
        return;
    // The kind is used because the index of a page depends on whether the users' page is still
    // there.
    switch (pageKind(index)) {
    case pgGeneral:
        fUi->UseExtDiseaseListCB->setVisible(UserDetails().ExtDiseaseListAvailable());
        break;
    case pgDrawing:
        fUi->CommentFontLbl->setFixedWidth(313);
        break;
    case pgEncryption: {
        // Filled again unless the user is editing it in this showing.
        bool edited = false;
        // One edited control is enough to keep the whole page as it stands, since a refill would
        // throw the user's entries away.
        for (const char *name : kEncryptionControls)
            edited = edited || changed(name);
        if (!edited) {
            fillEncryption();
            // The refill gives the controls new values to be compared with; without this OK would
            // take a setting changed elsewhere for an edit made here.
            for (const char *name : kEncryptionControls)
                rememberControl(fControls.value(QLatin1String(name)));
        }
        break;
    }
    case pgMarkers: {
        // HapStatusEdit needs no test: HapStatusChanged stores its number while it is typed, so a
        // refill brings the same number back.
        if (!changed("ChromosomeCB") && !changed("AlleleDisplayCB")) {
            fillMarkersPage();
            for (const char *name : {"ChromosomeCB", "AlleleDisplayCB", "HapStatusEdit"})
                rememberControl(fControls.value(QLatin1String(name)));
        }
        break;
    }
    case pgDescription:
    case pgManifestations:
        // Going to either page is enough to mark the boxes as changed, before the user edits
        // anything there.
        fSettings.setBoxesChanged(true);
        break;
    case pgFolders:
        fillFoldersGrid();
        break;
    default:
        break;
    }
}

// ---- OK ----

void TOptionsForm::CloseBtnClick()
{
    TViewAttributes &s = fSettings;
    // Copies the flags of one step, and of those the ones the user changed. An unchanged box calls
    // no setter, so a flag that was set elsewhere while the dialog was open is not put back to its
    // old value.
    const auto copyFlags = [this, &s](int step) {
        for (const TFlagRow &row : kFlags) {
            if (row.step == step && changed(row.control))
                (s.*row.set)(control<QCheckBox>(row.control)->isChecked());
        }
    };
    // 1.
    if (changed("ProbandPosCB")) {
        const int index = fUi->ProbandPosCB->currentIndex();
        // The index is -1 when no row is chosen, and that is no position; the setting stays as it
        // was.
        if (index >= 0)
            s.setDefaultProbandPos(eProbandPos(index));
    }
    // Turns per cent back into a factor: 85 becomes 0.85.
    if (changed("ScalingSE"))
        s.setScalingUnchecked(float(fUi->ScalingSE->value()) / 100.0f);
    if (changed("VertSepSE"))
        s.setVerticalSeparation(fUi->VertSepSE->value());
    if (changed("HorzSepSE"))
        s.setHorizontalSeparation(fUi->HorzSepSE->value());
    if (changed("SymRadiusSE"))
        s.setHalfSymWidth(fUi->SymRadiusSE->value() * 10);
    if (changed("SepUnitsSE"))
        s.setSeparationUnits(fUi->SepUnitsSE->value() * 10);
    // AlignedCB is the one flag of this step, so the radius and the separation above are stored
    // while the former alignment is still in force.
    copyFlags(1);
    if (changed("SymLineSE"))
        s.setSymLineWidth(fUi->SymLineSE->value());
    if (changed("BoxLineSE"))
        s.setBoxLineWidth(fUi->BoxLineSE->value());
    if (changed("RelLineSE"))
        s.setRelLineWidth(fUi->RelLineSE->value());
    if (changed("SibLineSE"))
        s.setSibLineHt(fUi->SibLineSE->value());
    // 2.
    copyFlags(2);
    if (changed("RezuzUserEdit"))
        UserDetails().setRezuzUserName(fUi->RezuzUserEdit->text());
    // 3.
    TDrawingControls controls = s.DrawingControls();
    // The set starts as the stored one and changed boxes put their bit in or take it out. Bits
    // whose box was left alone keep the value they have now, even if it is not the one first
    // shown.
    for (size_t bit = 0; bit < std::size(kDrawingControlBoxes); ++bit) {
        if (!changed(kDrawingControlBoxes[bit]))
            continue;
        if (control<QCheckBox>(kDrawingControlBoxes[bit])->isChecked())
            controls.include(eDrawingControls(bit));
        else
            controls.exclude(eDrawingControls(bit));
    }
    s.setDrawingControls(controls);
    // 4.
    copyFlags(4);
    if (changed("ChromosomeCB")) {
        s.setChromosomeOrSet(fUi->ChromosomeCB->currentText());
        // A hyphen in the text is what tells a set from a single chromosome. The text must be
        // stored first, because the test reads it back from the settings.
        s.setUsingChromosomeSet(s.ChromosomeOrSet().contains(QLatin1Char('-')));
    }
    if (changed("AlleleDisplayCB") && fUi->AlleleDisplayCB->currentIndex() >= 0)
        s.setMarkerPrintType(eMarkerPrintTypes(fUi->AlleleDisplayCB->currentIndex()));
    // 5.
    if (changed("ManifHeadingEdit"))
        s.setManifestationListHeading(fUi->ManifHeadingEdit->text());
    copyFlags(5);
    if (changed("HeadingEdit"))
        s.setHeading(fUi->HeadingEdit->text());
    // 6.
    TFont *working[] = {&s.textFont(),
                        &s.ManifestationsFont(),
                        &s.headingFont(),
                        &s.subHeadingFont(),
                        &s.pedigreeCommentFont(),
                        &s.markersFont(),
                        &s.PopupTextFont()};
    // chooseFont has already changed the stored font; the font in use changes here, so a cancelled
    // dialog leaves it alone. Entry n of the array above must be the font in use that belongs to
    // row n of kFonts.
    for (size_t n = 0; n < fSampleFonts.size(); ++n) {
        if (fSampleChanged[n])
            *working[n] = fSampleFonts[n];
    }
    // 7.
    if (changed("SymbolsCLB")) {
        // Built from nothing, because the list has a row for every symbol type: an unticked row is
        // left out and is thereby switched off. Row n gives type n - 1, as in fillSymbolMeanings.
        TSymbolSets checked;
        for (int n = 1; n < fUi->SymbolsCLB->count(); ++n) {
            if (fUi->SymbolsCLB->item(n)->checkState() == Qt::Checked)
                checked.include(eSymbolTypes(n - 1));
        }
        s.setSymbolsChecked(checked);
    }
    // 8.
    for (int table = 0; table < fUi->UserTablesPgCtl->count(); ++table) {
        auto *list = qobject_cast<QListWidget *>(fUi->UserTablesPgCtl->widget(table));
        if (!list || !changedThisShowing(list->objectName()))
            continue;
        // With no row ticked the set stays empty and is still passed on, which takes all fields of
        // that table away.
        TUserFieldSet positions;
        for (int n = 0; n < list->count(); ++n) {
            if (list->item(n)->checkState() == Qt::Checked)
                positions.insert(list->item(n)->data(Qt::UserRole).toInt());
        }
        s.setUserFields(table, positions);
    }
    copyFlags(8);
    // Ticked only for this showing: the window checks the spacing when it is.
    s.setCheckSpacing(fUi->CheckSpacingCB->isVisibleTo(this) && fUi->CheckSpacingCB->isChecked());
    // 9.
    if (changed("PassKeyEdit"))
        s.setPassKey(fromWindows1252(toWindows1252(fUi->PassKeyEdit->text())));
    // Stored before the test below, so that addresses typed in the same showing as encryption was
    // switched on are copied. When it is switched off, changes to the addresses and the message
    // are not stored.
    if (changed("EncryptRG"))
        s.setEmailEncrypt(radioIndex(fUi->EncryptRG) == 1);
    if (s.emailEncrypt()) {
        if (changed("SenderAddrEdit"))
            s.setSenderAddr(fUi->SenderAddrEdit->text());
        if (changed("SenderNameEdit"))
            s.setSenderName(fUi->SenderNameEdit->text());
        if (changed("TargetAddrEdit"))
            s.setTargetAddr(fUi->TargetAddrEdit->text());
        if (changed("TargetNameEdit"))
            s.setTargetName(fUi->TargetNameEdit->text());
        if (changed("SubjectEdit"))
            s.setMsgSubject(fUi->SubjectEdit->text());
        // The memo parts its lines with a line feed alone; the stored message gets a carriage
        // return before each.
        if (changed("ContentMemo"))
            s.setMsgContent(
                fUi->ContentMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    }
    fUi->EmailPanel->setVisible(s.emailEncrypt());
    // 10.
    if (fManifestationsAdded) {
        // Written as a whole and in the order of the list. The flag speaks of adding, but
        // DeleteDiagnosisClick sets it too, so a removed diagnosis also comes through here.
        QStringList entries;
        for (int n = 0; n < fUi->FormManifLB->count(); ++n)
            entries << fUi->FormManifLB->item(n)->text();
        s.FormManifestations() = entries;
    }
    // 11.
    copyFlags(11);
    bool number = false;
    if (changed("PopupMaxEdit")) {
        // Text that is not a whole number leaves the setting as it was, without a message. The
        // same holds for the lag below.
        const int value = fUi->PopupMaxEdit->text().toInt(&number);
        if (number)
            s.setPopupMax(value);
    }
    if (changed("PopupLagEdit")) {
        const int value = fUi->PopupLagEdit->text().toInt(&number);
        if (number)
            s.setPopupLag(value);
    }
    if (changed("PopupHeadingEdit"))
        s.setPopupHeading(fUi->PopupHeadingEdit->text());
    if (changed("HealthNumRG") && radioIndex(fUi->HealthNumRG) >= 0)
        s.setHealthNumFormat(eHealthNumFormats(radioIndex(fUi->HealthNumRG)));
    // 12.
    copyFlags(12);
    if (changed("GensLimitSE"))
        s.setGenerationsLimit(fUi->GensLimitSE->value());
    if (changed("BoadiceaCB"))
        s.setBoadiceaURL(fUi->BoadiceaCB->currentText());
    if (changed("DCISRG") && radioIndex(fUi->DCISRG) >= 0)
        s.setDCISTreatment(eDCISTreatments(radioIndex(fUi->DCISRG)));
    if (changed("VertOffsetEdit")) {
        const int offset = fUi->VertOffsetEdit->text().toInt(&number);
        // Unlike the two pop-up numbers, text that is not a whole number is stored as 0 here.
        s.setPBVertOffset(number ? offset : 0);
    }
    // 13. On this platform no printer reports black and white: both ways give colour.
    s.updateOutputInColour();
    // Must stay last: done writes the settings due at closing, so the values have to be copied by
    // then.
    done(mrOk);
}

void TOptionsForm::done(int result)
{
    fShownThisTime = false;
    // Written whatever the result is, because many handlers have changed settings before the user
    // pressed Cancel. The flag cleared above lets the next show event fill the controls again.
    fSettings.writeDialogCloseSettings(UserDetails().isAdministrator());
    QDialog::done(result);
}

// ---- Immediate handlers ----

void TOptionsForm::connectHandlers()
{
    // Runs once, from the constructor. A second call would connect each handler again, and one
    // click would then do its work twice.
    connect(fUi->CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(fUi->BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(fUi->BitBtn3, &QPushButton::clicked, this, [this] { showPedigreeReports(this); });
    connect(fUi->AttributesPgCtl, &QTabWidget::currentChanged, this, [this](int index) {
        pageShow(index);
    });

    // Colours.
    struct TColourRow
    {
        QPushButton *button;
        // The getter and the setter are kept as member pointers so that chooseColour can serve all
        // six rows. A new colour needs a button, a panel and a row here.
        TColor (TViewAttributes::*get)() const;
        void (TViewAttributes::*set)(TColor);
        QLabel *panel;
    };
    using A = TViewAttributes;
    const TColourRow colours[] = {
        {fUi->bkColourBtn, &A::bkColour, &A::setBkColour, fUi->bkColourPanel},
        {fUi->ManifBoxColourBtn,
         &A::manifestationBoxColour,
         &A::setManifestationBoxColour,
         fUi->ManifBoxColourPanel},
        {fUi->PedBoxColourBtn, &A::pedBoxColour, &A::setPedBoxColour, fUi->PedBoxColourPanel},
        {fUi->PopupColourBtn, &A::PopupColour, &A::setPopupColour, fUi->PopupColourPanel},
        {fUi->PopupGradientBtn,
         &A::PopupGradientColour,
         &A::setPopupGradientColour,
         fUi->PopupGradientPanel},
        {fUi->SrcTxtColourBtn, &A::SrcTxtColour, &A::setSrcTxtColour, fUi->SrcTxtColourPanel},
    };
    // The row is captured by value, since the array is gone when a button is clicked.
    for (const TColourRow &row : colours)
        connect(row.button, &QPushButton::clicked, this, [this, row] {
            chooseColour(row.get, row.set, row.panel);
        });

    // Fonts.
    for (size_t n = 0; n < std::size(kFonts); ++n) {
        connect(control<QPushButton>(kFonts[n].button), &QPushButton::clicked, this, [this, n] {
            chooseFont(int(n));
        });
    }

    // Textures.
    connect(fUi->AddTextureBtn, &QPushButton::clicked, this, [this] { AddTextureClick(); });
    connect(fUi->RemoveTextureBtn, &QPushButton::clicked, this, [this] { RemoveTextureClick(); });
    // activated is sent for a choice of the user and not for setCurrentIndex, so filling the box
    // does not choose the texture again.
    connect(fUi->TextureCB, &QComboBox::activated, this, [this](int index) {
        fSettings.chooseTexture(index);
    });

    // Drawing.
    const auto radios = fUi->RelLinePosRG->findChildren<QRadioButton *>();
    for (int n = 0; n < radios.size(); ++n) {
        connect(radios[n], &QRadioButton::toggled, this, [this, n](bool on) {
            // A change of button sends toggled twice, once for the button left and once for the
            // one ticked; just the second counts. fFilling shuts out the ticks that setRadioIndex
            // makes.
            if (!on || fFilling)
                return;
            // The value between the straight and the arc lines is no choice of the user.
            fSettings.setRelLinePosSetting(eRelLinePos(n > int(rlBelow) ? n + 1 : n));
        });
    }
    connect(fUi->SymRadiusSE, &QSpinBox::valueChanged, this, [this](int value) {
        radiusOrSeparationChanged(true, value);
    });
    connect(fUi->SepUnitsSE, &QSpinBox::valueChanged, this, [this](int value) {
        radiusOrSeparationChanged(false, value);
    });
    // Closes with a result of its own and without CloseBtnClick, so edits that wait for OK are not
    // copied. The line position itself was stored when its button was ticked.
    connect(
        fUi->SetAllLinesBtn, &QPushButton::clicked, this, [this] { done(kSetAllLinePositions); });
    connect(fUi->IndividualSymbolsBtn, &QPushButton::clicked, this, [this] {
        IndividualSymbolsClick();
    });

    // Linked check boxes.
    connect(fUi->ShowAllCB, &QCheckBox::clicked, this, [this](bool on) { ShowAllClick(on); });
    // clicked answers the user alone. With toggled, filling the boxes would also untick the risk
    // items of a user who has the risk information switched off.
    connect(fUi->RiskInfoCB, &QCheckBox::clicked, this, [this](bool on) { RiskInfoClick(on); });
    connect(fUi->SymbolsCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        SymbolMeaningChanged(fUi->SymbolsCLB->row(item));
    });
    connect(fUi->ClearChecksBtn, &QPushButton::clicked, this, [this] { ClearChecksClick(); });

    // The user and the lists.
    connect(fUi->ChangePasswordBtn, &QPushButton::clicked, this, [this] { ChangePasswordClick(); });
    connect(fUi->SelectDiseaseListBtn, &QPushButton::clicked, this, [this] {
        SelectDiseaseListClick();
    });
    connect(fUi->LoadManifListBtn, &QPushButton::clicked, this, [this] { LoadManifListClick(); });
    connect(fUi->LoginMemoBtn, &QPushButton::clicked, this, [this] { LoginMemoBtnClick(); });
    connect(fUi->UserSymbolsBtn, &QPushButton::clicked, this, [this] { UserSymbolBtnClick(); });
    connect(fUi->EmailSettingsBtn, &QPushButton::clicked, this, [this] { EmailSettingsClick(); });
    connect(
        fUi->ViewAnalysisManifBtn, &QPushButton::clicked, this, [this] { ConnectionsBtnClick(); });
    connect(fUi->CheckOutEdit, &QLineEdit::textEdited, this, [this](const QString &value) {
        CheckOutChanged(value);
    });

    // Encryption.
    connect(fUi->Encrypt1, &QRadioButton::toggled, this, [this](bool on) {
        fUi->EmailPanel->setVisible(on);
    });
    connect(fUi->ShowPassKeyCB, &QCheckBox::toggled, this, [this](bool on) {
        fUi->PassKeyEdit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });

    // Haplotype headings.
    connect(fUi->HapStatusEdit, &QLineEdit::textEdited, this, [this](const QString &value) {
        HapStatusChanged(value);
    });
    connect(fUi->HeadingSetCB, &QComboBox::currentIndexChanged, this, [this](int index) {
        HeadingSetChanged(index);
    });
    connect(fUi->SaveSetBtn, &QPushButton::clicked, this, [this] { SaveHeadingSetClick(); });
    connect(fUi->SaveSetAsBtn, &QPushButton::clicked, this, [this] { SaveHeadingSetAsClick(); });

    // Diagnoses on the individual form.
    connect(fUi->DiseaseTree, &QTreeWidget::itemClicked, this, [this] {
        // A click on one side clears the selection of the other and swaps the enabled button, so
        // that the user can either add or delete, not both at once. The handler of FormManifLB
        // below does the reverse.
        fUi->AddDiagBtn->setEnabled(true);
        fUi->DelDiagBtn->setEnabled(false);
        fUi->FormManifLB->clearSelection();
    });
    connect(fUi->FormManifLB, &QListWidget::itemClicked, this, [this] {
        fUi->AddDiagBtn->setEnabled(false);
        fUi->DelDiagBtn->setEnabled(true);
        fUi->DiseaseTree->clearSelection();
    });
    connect(fUi->AddDiagBtn, &QPushButton::clicked, this, [this] { AddDiagnosisClick(); });
    // Diseases dragged from the tree onto the list are added as the add button adds them.
    new TDropsFromViews(
        *fUi->FormManifLB, {fUi->DiseaseTree}, [this](QWidget *) { AddDiagnosisClick(); });
    connect(fUi->DelDiagBtn, &QPushButton::clicked, this, [this] { DeleteDiagnosisClick(); });

    // The personal list.
    connect(fUi->PersonalTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        PersonalNodeClick(item);
    });
    // textEdited is not sent for setText or clear. PersonalNodeClick and NewPersonalItem can
    // therefore set the edit box without the text going back into the tree.
    connect(fUi->ItemTextEdit, &QLineEdit::textEdited, this, [this](const QString &value) {
        ItemTextEdited(value);
    });
    connect(fUi->NewItemBtn, &QPushButton::clicked, this, [this] { NewPersonalItem(false); });
    connect(fUi->NewSubitemBtn, &QPushButton::clicked, this, [this] { NewPersonalItem(true); });
    connect(fUi->DeleteItemBtn, &QPushButton::clicked, this, [this] { DeletePersonalItem(); });

    // The outside programs.
    for (const TProgramRow &row : kPrograms) {
        const QString prefix = text(row.prefix);
        const eAnalyses kind = row.kind;
        connect(control<QPushButton>((prefix + QStringLiteral("Btn")).toLatin1().constData()),
                &QPushButton::clicked,
                this,
                [this, kind] { programChosen(kind); });
        const int help = row.help;
        // MLINK has -1 here, so the name MLINKHelpBtn is not looked up and the form need not have
        // such a button.
        if (help >= 0)
            connect(
                control<QPushButton>((prefix + QStringLiteral("HelpBtn")).toLatin1().constData()),
                &QPushButton::clicked,
                this,
                [help] { showHelpTopic(help); });
    }
}

void TOptionsForm::chooseColour(TColor (TViewAttributes::*get)() const,
                                void (TViewAttributes::*set)(TColor),
                                QLabel *panel)
{
    const QColor current = toQColor((fSettings.*get)());
    QColorDialog dialog(current, this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    // The colour in force is offered as the first custom colour.
    QColorDialog::setCustomColor(0, current);
    if (presenter().execModal(dialog) != mrOk)
        return;
    // The choice goes into the settings at once and stays there when the dialog is cancelled
    // later. The panel is painted from the same value, so it shows what was stored.
    const TColor chosen = fromQColor(dialog.currentColor());
    (fSettings.*set)(chosen);
    colourPanel(panel, chosen);
    update();
}

void TOptionsForm::chooseFont(int stored)
{
    const int ppi = TViewAttributes::screenPixelsPerInch();
    // This is a reference into the settings, so the assignment further down changes the stored
    // font itself. fromQFont works on a copy of it, which makes it possible to pass the font and
    // assign the result to it in one statement.
    TFont &font = fSettings.originalFont(stored);
    QFontDialog dialog(toQFont(font, ppi), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (presenter().execModal(dialog) != mrOk)
        return;
    font = fromQFont(dialog.currentFont(), font);
    fSampleFonts[size_t(stored)] = font;
    // Tells CloseBtnClick to copy the sample to the font in use.
    fSampleChanged[size_t(stored)] = true;
    QLabel *sample = control<QLabel>(kFonts[stored].sample);
    sample->setFont(toQFont(font, ppi));
    if (stored == kTextFont)
        sample->setFixedWidth(360);
    if (stored == kHeadingFont || stored == kSubHeadingFont)
        fSettings.setBoxesChanged(true);
}

void TOptionsForm::AddTextureClick()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Texture file");
    request.filter =
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.svg);;JPEG (*.jpg *.jpeg);;"
                       "Bitmap (*.bmp);;Icon (*.ico);;Scalable Vector Graphics (*.svg)");
    const QString file = presenter().chooseFile(request);
    if (file.isEmpty())
        return;
    QStringList names = fSettings.TextureFileNames();
    // A file that is in the list already is chosen again and not added twice. A new one goes to
    // the end: after three names its index is 3.
    int index = int(names.indexOf(file));
    if (index < 0) {
        names << file;
        index = int(names.size()) - 1;
        // The list must be stored before chooseTexture gets an index into it. The row added to the
        // box below keeps the rows and the list in step.
        fSettings.setTextureFileNames(names);
        fUi->TextureCB->addItem(QFileInfo(file).fileName(), file);
    }
    fSettings.chooseTexture(index);
    // The index is read back from the settings, so the box shows the texture in force after the
    // call above.
    fUi->TextureCB->setCurrentIndex(fSettings.TextureFilenameIndex());
}

void TOptionsForm::RemoveTextureClick()
{
    // Switches the texture off; the file stays in the list and in the box and can be chosen again.
    fSettings.chooseTexture(-1);
    fUi->TextureCB->setCurrentIndex(-1);
}

void TOptionsForm::radiusOrSeparationChanged(bool radius, int value)
{
    // The two sizes follow each other while they are aligned. The box is asked and not the stored
    // flag, because the flag is copied on OK, and a tick made a moment ago must count already.
    if (fFilling || !fUi->AlignedCB->isChecked())
        return;
    QSpinBox *other = radius ? fUi->SepUnitsSE : fUi->SymRadiusSE;
    if (other->value() != value) {
        // Without the blocker the other box would report its change and call back here. If it
        // stopped at 50 when 60 was entered in this one, that call would set this box to 50 as
        // well.
        const QSignalBlocker blocker(other);
        other->setValue(value);
    }
}

void TOptionsForm::ShowAllClick(bool checked)
{
    // Unticking "Show All" leaves the single items as they are.
    if (!checked)
        return;
    for (const char *name : kDescriptionItems)
        control<QCheckBox>(name)->setChecked(true);
}

void TOptionsForm::RiskInfoClick(bool checked)
{
    // The reverse of ShowAllClick: switching the risk information on ticks nothing, switching it
    // off clears the items in kRiskItems.
    if (checked)
        return;
    for (const char *name : kRiskItems)
        control<QCheckBox>(name)->setChecked(false);
}

void TOptionsForm::SymbolMeaningChanged(int row)
{
    QListWidget *list = fUi->SymbolsCLB;
    // An unticked row has no effect on the others. A change made by ticking goes on below.
    if (row < 0 || list->item(row)->checkState() != Qt::Checked)
        return;
    // The ticks set below would each send itemChanged and call this method again: ticking every
    // row from row 0 would end with row 0 unticked by the first of them.
    const QSignalBlocker blocker(list);
    if (row == 0) {
        for (int n = 1; n < list->count(); ++n)
            list->item(n)->setCheckState(Qt::Checked);
    } else {
        // Ticking a single meaning takes the tick off "Show all items", which the user has left by
        // choosing one row.
        list->item(0)->setCheckState(Qt::Unchecked);
    }
}

void TOptionsForm::ClearChecksClick()
{
    QListWidget *list = fUi->SymbolsCLB;
    const QSignalBlocker blocker(list);
    for (int n = 1; n < list->count(); ++n)
        list->item(n)->setCheckState(Qt::Unchecked);
}

void TOptionsForm::IndividualSymbolsClick()
{
    // The sets of symbols are the installation's, shared by every family and workstation.
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Individual symbols")))
        return;
    // Kept to tell whether the user chose another set. After OK with the same set as before, no
    // style is applied and this dialog stays open.
    const int before = fSettings.SymbolsToUse();
    TSymbolsListForm symbols(this);
    if (presenter().execModal(symbols) != mrOk || fSettings.SymbolsToUse() == before)
        return;
    // A style missing from the list applies nothing; none is made for it.
    fSettings.SetCurrentStyle(fSettings.SymbolsToUse() == -1 ? QStringLiteral("Standard")
                                                             : QStringLiteral("Symbols"));
    // Closes without CloseBtnClick. The controls were filled before the new style came into force,
    // and their unsaved edits are dropped.
    done(mrCancel);
}

void TOptionsForm::ChangePasswordClick()
{
    changePassword(UserDetails());
}

void TOptionsForm::SelectDiseaseListClick()
{
    const std::optional<QString> chosen = chooseDiseaseList(UserDetails().diseaseList(), this);
    if (!chosen)
        return;
    try {
        // When this throws, the label keeps naming the former list, which is still the user's.
        UserDetails().setDiseaseList(*chosen);
    } catch (const std::exception &) {
        return; // reported by the user object
    }
    fUi->DiseaseListLbl->setText(QStringLiteral("Current disease list: ")
                                 + diseaseListCaption(UserDetails().diseaseList()));
}

void TOptionsForm::LoadManifListClick()
{
    const std::optional<QString> chosen = chooseDiseaseList(UserDetails().diseaseList(), this);
    if (!chosen)
        return;
    try {
        UserDetails().setDiseaseList(*chosen);
    } catch (const std::exception &) {
        return;
    }
    fUi->DiseaseListLbl->setText(QStringLiteral("Current disease list: ")
                                 + diseaseListCaption(UserDetails().diseaseList()));
    const QString file = folders::withSlash(UserDetails().CommonDataPathName()) + *chosen;
    // Unlike SelectDiseaseListClick, this shows the new list in the tree as well. The file is
    // tested first, because loadDiseaseTree would answer a missing one by making the common list
    // the user's.
    if (QFileInfo::exists(file))
        loadDiseaseTree();
}

void TOptionsForm::UserSymbolBtnClick()
{
    // The rules belong to the pedigree window, which is made before this dialog can open.
    TSymFields *fields = symFields();
    if (!fields)
        return;
    QStringList tables;
    // The names are gathered in table order, so a place in the list is the number of the table.
    for (int table = 0; table < fSettings.numUserTables(); ++table)
        tables << fSettings.getTableNames(table);
    TUserSymbolsForm form(this, *fields, tables);
    presenter().execModal(form);
}

void TOptionsForm::LoginMemoBtnClick()
{
    const std::optional<QByteArray> memo = readLoginMemo();
    // No value ends the method without a word. A memo that was read but is empty is another case,
    // and the user is told about it below.
    if (!memo)
        return;
    if (memo->isEmpty()) {
        showMessageDialog(QStringLiteral("Attributes"),
                          QStringLiteral("Unable to show the login memo"),
                          QStringLiteral("Probably there is not one. Discuss this with the "
                                         "database administrator"),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    // The text shown starts after the first bar: in "a12|Welcome" the bar is at 3 and "Welcome" is
    // shown. A memo without a bar is shown whole. Later bars belong to the text.
    const qsizetype bar = memo->indexOf('|');
    QByteArray shown = bar >= 0 ? memo->mid(bar + 1) : *memo;
    shown.append('\0');
    TMessageMemoForm form(this);
    form.annotationStream() = shown;
    form.showingUserMemo = true;
    form.showEditor(true);
}

void TOptionsForm::ConnectionsBtnClick()
{
    showManifestationsAndAnalyses(this);
}

void TOptionsForm::EmailSettingsClick()
{
    if (!editEmailSettings(fSettings))
        return;
    // The form has changed the settings, so the page is filled from them and the new values are
    // noted. Without the second step OK would take them for edits made on this page.
    fillEncryption();
    for (const char *name : kEncryptionControls)
        rememberControl(fControls.value(QLatin1String(name)));
}

void TOptionsForm::CheckOutChanged(const QString &value)
{
    // The box is empty for a moment when the user deletes the old number to type another. That
    // gives no message, and the stored duration stays.
    if (value.isEmpty())
        return;
    bool number = false;
    const int days = value.toInt(&number);
    // This runs at every keystroke, so numbers on the way are stored too: typing 15 stores 1 and
    // then 15. There is nothing left to copy on OK.
    if (number && days >= 1 && days <= 31) {
        fSettings.setCheckOutDuration(days);
        return;
    }
    showMessageDialog(QStringLiteral("Program attributes"),
                      QStringLiteral("The range for checked out duration is 1 to 31 days"),
                      QStringLiteral("Please enter a number from 1 to 31"),
                      cbOK,
                      0,
                      tiWarning);
    // Shown again, not stored.
    fUi->CheckOutEdit->setText(QStringLiteral("7"));
}

void TOptionsForm::HapStatusChanged(const QString &value)
{
    bool number = false;
    const int count = value.toInt(&number);
    // Stored while it is typed; text that is not a whole number, such as an emptied box, is passed
    // over in silence.
    if (number)
        fSettings.setHapStatusNum(count);
}

void TOptionsForm::HeadingSetChanged(int index)
{
    // The box reports -1 when it is cleared, and other rows while it is filled; neither is a
    // choice of the user.
    if (fFilling || index < 0)
        return;
    // Comes first because the three headings read below are those of the current set.
    fSettings.setCurrentHeading(index);
    fUi->NormalEdit->setText(fSettings.CurrentNHeading());
    fUi->AffectedEdit->setText(fSettings.CurrentAHeading());
    fUi->QueryEdit->setText(fSettings.CurrentQHeading());
}

namespace {

QString joinedHeadings(const QLineEdit &normal, const QLineEdit &affected, const QLineEdit &query)
{
    // One set is kept as one string, in the order normal, affected, query: N, A and Q give
    // "N;A;Q".
    return normal.text() + QLatin1Char(';') + affected.text() + QLatin1Char(';') + query.text();
}

/** Whether a heading set may be called `name`: the name is a key of the settings file. */
bool headingSetNameAllowed(const QString &name)
{
    static const QString ownKeys[] = {QStringLiteral("Status markers"),
                                      QStringLiteral("Heading string"),
                                      QStringLiteral("Current heading")};
    // In a file of key=value lines these characters would break the entry: "=" ends the key, a
    // line break ends the line, "[" at the start opens a section and ";" a comment. A name of
    // blanks alone is refused as well.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('='))
        || name.contains(TViewAttributes::kHeadingSeparator) || name.contains(QLatin1Char('\r'))
        || name.contains(QLatin1Char('\n')) || name.startsWith(QLatin1Char('['))
        || name.startsWith(QLatin1Char(';')))
        return false;
    for (const QString &key : ownKeys) {
        // Blanks around the name and its case do not count, so " status MARKERS " is refused like
        // the key itself.
        if (name.trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

} // namespace

void TOptionsForm::SaveHeadingSetClick()
{
    const int index = fUi->HeadingSetCB->currentIndex();
    // The index is compared with the items and not with the names, because items[index] is what
    // gets written. An index of -1 means that no set is chosen.
    if (index < 0 || index >= fSettings.HeadingSetItems().size())
        return;
    // The change is made in a copy, and both lists are handed over together, so that name n keeps
    // belonging to item n.
    QStringList items = fSettings.HeadingSetItems();
    items[index] = joinedHeadings(*fUi->NormalEdit, *fUi->AffectedEdit, *fUi->QueryEdit);
    fSettings.setHeadingSets(fSettings.HeadingSetNames(), items);
    fSettings.setCurrentHeading(index);
}

void TOptionsForm::SaveHeadingSetAsClick()
{
    if (fUi->NormalEdit->text().isEmpty() || fUi->AffectedEdit->text().isEmpty()
        || fUi->QueryEdit->text().isEmpty()) {
        showMessageDialog(QStringLiteral("Saving heading"),
                          QStringLiteral("Both haplotypes need a title!"),
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        return;
    }
    const QString name = inputDialog(
        QStringLiteral("Haplotyped headings"), QStringLiteral("Name of set"), QString());
    if (!name.isEmpty()) {
        // Tested before either list is touched, so a refused name leaves the sets and the current
        // heading as they were.
        if (!headingSetNameAllowed(name)) {
            showMessageDialog(QStringLiteral("Saving heading"),
                              QStringLiteral("A heading set cannot have that name"),
                              QStringLiteral("The name may not contain \"=\", a line break or "
                                             "the set separator, may not start with \"[\" or "
                                             "\";\", and may not be one of the names the "
                                             "settings file uses for the headings."),
                              cbOK,
                              0,
                              tiError);
            return;
        }
        QStringList names = fSettings.HeadingSetNames();
        QStringList items = fSettings.HeadingSetItems();
        // Name and item are both added at the end, so the new pair has the same index in the two
        // lists.
        names << name;
        items << joinedHeadings(*fUi->NormalEdit, *fUi->AffectedEdit, *fUi->QueryEdit);
        fSettings.setHeadingSets(names, items);
    }
    fSettings.setCurrentHeading(int(fSettings.HeadingSetNames().size()) - 1);
    // Fills the page again so that the box gets the new name and shows the set made current above.
    fillMarkersPage();
}

void TOptionsForm::AddDiagnosisClick()
{
    QListWidget *list = fUi->FormManifLB;
    for (const QTreeWidgetItem *node : fUi->DiseaseTree->selectedItems()) {
        // The text is all that identifies a diagnosis in the list, so one that is there already is
        // passed over and does not count as a change. The add button and a drop from the tree both
        // come here.
        if (list->findItems(node->text(0), Qt::MatchExactly).isEmpty()) {
            list->addItem(node->text(0));
            fManifestationsAdded = true;
        }
    }
}

void TOptionsForm::DeleteDiagnosisClick()
{
    for (QListWidgetItem *item : fUi->FormManifLB->selectedItems()) {
        // Deleting an item takes it out of its list widget. The loop runs over the list
        // selectedItems returned, which the deletion does not alter.
        delete item;
        fManifestationsAdded = true;
    }
}

void TOptionsForm::PersonalNodeClick(QTreeWidgetItem *item)
{
    if (item)
        fUi->ItemTextEdit->setText(item->text(0));
}

void TOptionsForm::ItemTextEdited(const QString &value)
{
    QTreeWidgetItem *item = fUi->PersonalTree->currentItem();
    if (!item) {
        showMessageDialog(QStringLiteral("Editing personal manifestation list"),
                          QStringLiteral("An item has not been selected in the list"),
                          QStringLiteral("Either add a new item or click on an item in the list"),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    // Each keystroke changes the item and rebuilds the stored lines, so the personal list does not
    // wait for OK.
    item->setText(0, value);
    personalListChanged();
}

void TOptionsForm::NewPersonalItem(bool subitem)
{
    QTreeWidget *tree = fUi->PersonalTree;
    QTreeWidgetItem *selected = tree->currentItem();
    QTreeWidgetItem *added = nullptr;
    if (subitem) {
        if (!selected)
            return;
        added = new QTreeWidgetItem(QStringList{QString()});
        // A subitem becomes the first child of the selected item, which is opened so that the new
        // row can be seen.
        selected->insertChild(0, added);
        selected->setExpanded(true);
    } else if (!selected) {
        added = new QTreeWidgetItem(QStringList{QString()});
        tree->addTopLevelItem(added);
    } else {
        // A new item goes right below the selected one, on the same level: beside child 2 it
        // becomes child 3. A top-level item has no parent item, so its place has to be asked of
        // the tree.
        added = new QTreeWidgetItem(QStringList{QString()});
        if (QTreeWidgetItem *parent = selected->parent())
            parent->insertChild(parent->indexOfChild(selected) + 1, added);
        else
            tree->insertTopLevelItem(tree->indexOfTopLevelItem(selected) + 1, added);
    }
    // The new item must be the current one before the user types, because ItemTextEdited writes
    // into the current item.
    tree->setCurrentItem(added);
    fUi->ItemTextEdit->clear();
    fUi->ItemTextEdit->setFocus();
    personalListChanged();
}

void TOptionsForm::DeletePersonalItem()
{
    QTreeWidgetItem *item = fUi->PersonalTree->currentItem();
    if (!item)
        return;
    // The item leaves the tree together with its subitems, and the call below then stores the
    // lines without that branch.
    delete item;
    personalListChanged();
}

void TOptionsForm::personalListChanged()
{
    // The lines are built anew from the whole tree at each change, so their tabs match the levels.
    // A top-level item "A" with a subitem "B" gives the line A and then B after one tab.
    QStringList lines;
    for (int n = 0; n < fUi->PersonalTree->topLevelItemCount(); ++n)
        treeLines(fUi->PersonalTree->topLevelItem(n), 0, lines);
    fSettings.personalDiagnoses() = lines;
    fSettings.setPersonalDiagnosesChanged(true);
}

void TOptionsForm::programChosen(int kind)
{
    if (!chooseAnalysisFolder(fSettings, eAnalyses(kind)))
        return;
    // Reads the places and the availability of all the programs again. The new values need not be
    // noted, as CloseBtnClick copies none of these controls.
    fillPrograms();
}

void TOptionsForm::HelpBtnClick()
{
    // kPageHelp is laid out by kind. With the bare index, a dialog without the users' page would
    // show the topic of the page before for every page after the gap. -1 stands for no page in the
    // kind and for no topic in the table, and neither opens the help.
    const int kind = pageKind(fUi->AttributesPgCtl->currentIndex());
    if (kind >= 0 && kPageHelp[kind] >= 0)
        showHelpTopic(kPageHelp[kind]);
}
