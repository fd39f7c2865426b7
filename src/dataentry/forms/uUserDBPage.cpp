/*
 * Builds an editing form at run time over one row of a chosen table, found by two integer keys.
 * Choosing a button posts the old row, then showTable clears the panel, selects through a
 * manual-submit model, lays out a control per visible field and maps it to its column. Values
 * return in two steps: the mapper copies the controls into the model, then post writes the model
 * to the database if something changed and the family's lock could be refreshed. Model, mapper,
 * controls and inserting flag live and die together in clearPanel, and a change of the read-only
 * state rebuilds them.
 */
#include "dataentry/forms/uUserDBPage.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "ui_uUserDBPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>

#include <algorithm>

namespace {

const QString kAccessionNo = QStringLiteral("AccessionNo");
const QString kPedigreeID = QStringLiteral("PedigreeID");
const QString kValueProperty = QStringLiteral("fieldValue");

// Where the run-time controls go on the panel.
constexpr int kTop = 40;
constexpr int kLabelLeft[2] = {12, 380};
constexpr int kControlLeft[2] = {172, 540};
constexpr int kControlWidth = 190;
constexpr int kRowStep = 24;
constexpr int kMemoStep = 92;
constexpr int kControlHeight = 21;

// NULL equals only NULL here: the null flags are compared first, so NULL against "" or 0 counts as
// a difference even where the bare values would compare equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

// The value of a text shown for `read`: `read` itself while the text is unchanged, NULL for an
// emptied text.
QVariant textValue(const QString &text, const QVariant &read)
{
    // Returning `read` keeps its type as well: a number 5 shown as "5" goes back as a number, not
    // as a string. A NULL reads as "", so an untouched empty text goes back as NULL.
    if (text == read.toString())
        return read;
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Each control hands the mapper a "fieldValue" that stays the value read for as long as the
// user has not changed what the control shows, so that an untouched control never turns a NULL
// into "" or 0 and an untouched row is never written.

class TFieldEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    using QLineEdit::QLineEdit;
    QVariant fieldValue() const { return textValue(text(), fRead); }
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        // A typed NULL (a new row's number) would read as "0".
        setText(value.isNull() ? QString() : value.toString());
    }

private:
    QVariant fRead;
};

class TFieldMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    using QPlainTextEdit::QPlainTextEdit;
    QVariant fieldValue() const { return textValue(toPlainText(), fRead); }
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        setPlainText(value.isNull() ? QString() : value.toString());
    }

private:
    QVariant fRead;
};

class TFieldCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    using QCheckBox::QCheckBox;
    QVariant fieldValue() const
    {
        // The comparison is by truth value, so a stored 1 under a ticked box goes back as 1 and
        // not as true, which leaves the row unchanged.
        if (isChecked() == TPedigreeDataModule::asBool(fRead))
            return fRead;
        return isChecked();
    }
    // A NULL flag is shown unticked.
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        setChecked(!value.isNull() && TPedigreeDataModule::asBool(value));
    }

private:
    QVariant fRead;
};

// The date a date control shows blank: no date.
const QDate kNone(1752, 9, 14);

/** A date that may be empty: the lowest date stands for none and shows as a blank. */
class TFieldDate : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    explicit TFieldDate(QWidget *parent)
        : QDateEdit(parent)
    {
        setCalendarPopup(true);
        // QDateEdit shows the special text only while the date equals the minimum, so the minimum
        // has to be the date that stands for none.
        setMinimumDate(kNone);
        // One space and not an empty string: Qt takes an empty special text as having none and
        // would show the date itself.
        setSpecialValueText(QStringLiteral(" "));
        setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    QVariant fieldValue() const
    {
        // This test comes first so that a stored date the control can't show survives. 01/01/1700
        // lies below the minimum and is shown blank, yet an untouched control still returns it
        // instead of NULL.
        if (date() == readDate())
            return fRead;
        return date() == kNone ? QVariant() : QVariant(date());
    }
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        setDate(readDate());
    }

private:
    QDate readDate() const
    {
        // NULL or unreadable values give an invalid QDate. These and dates up to kNone fall back
        // to kNone, the blank.
        const QDate date = fRead.toDate();
        return date.isValid() && date > kNone ? date : kNone;
    }
    QVariant fRead;
};

/** A look-up box: shows a look-up table's texts and holds the key of the chosen row. */
class TLookupBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    using QComboBox::QComboBox;
    QVariant fieldValue() const
    {
        const int at = currentIndex();
        // A key that is not in the list has index -1, the same as an untouched empty box, so the
        // unknown key is handed back instead of being replaced by NULL.
        if (at == indexFor(fRead))
            return fRead;
        return at < 0 ? QVariant() : itemData(at);
    }
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        setCurrentIndex(indexFor(value));
    }

protected:
    // Delete empties the field.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Delete && isEnabled()) {
            setCurrentIndex(-1);
            return;
        }
        QComboBox::keyPressEvent(event);
    }

private:
    // Finds the row by comparing keys as text, so an integer 3 matches a key held as "3". The
    // first match wins, and -1 means NULL or not found.
    int indexFor(const QVariant &value) const
    {
        if (value.isNull())
            return -1;
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString() == value.toString())
                return i;
        return -1;
    }
    QVariant fRead;
};

/** A picture field: shown, never written. */
class TPictureBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue WRITE setFieldValue USER true)

public:
    using QLabel::QLabel;
    // Hands back exactly what was set, so the mapper's submit gives the model the bytes it already
    // holds.
    QVariant fieldValue() const { return fRead; }
    void setFieldValue(const QVariant &value)
    {
        fRead = value;
        QPixmap picture;
        // Bytes that can't be decoded leave the pixmap null, and the label is then blank.
        picture.loadFromData(value.toByteArray());
        setPixmap(picture);
    }

private:
    QVariant fRead;
};

TUserDBPage::TUserDBPage(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TUserDBPage>())
{
    fUi->setupUi(this);
    // The position in this list is the button's index everywhere else: fButtonTables is read with
    // the same index, so the order here decides which table each button opens.
    fButtons = {fUi->UserDBButton1,
                fUi->UserDBButton2,
                fUi->UserDBButton3,
                fUi->UserDBButton4,
                fUi->UserDBButton5,
                fUi->UserDBButton6,
                fUi->UserDBButton7,
                fUi->UserDBButton8};
    for (int i = 0; i < fButtons.size(); ++i) {
        fButtons[i]->hide();
        connect(fButtons[i], &QPushButton::clicked, this, [this, i] { chooseTable(i); });
    }
    auto *remove = new QAction(QStringLiteral("Delete record"), fUi->UserDBPanel);
    remove->setObjectName(QStringLiteral("DeleteRecordAction"));
    fUi->UserDBPanel->addAction(remove);
    connect(remove, &QAction::triggered, this, &TUserDBPage::deleteRecord);
}

TUserDBPage::~TUserDBPage() = default;

TUserDatabase *TUserDBPage::database() const
{
    return fDatabase ? fDatabase : userDatabase();
}

QWidget *TUserDBPage::panel() const
{
    return fUi->UserDBPanel;
}

QPushButton *TUserDBPage::button(int index) const
{
    // An index out of range gives a null pointer, since QList::value returns a default value.
    return fButtons.value(index);
}

int TUserDBPage::buttonTable(int button) const
{
    return fButtonTables.value(button, -1);
}

// Without any source there is no lock to ask about and writing goes ahead. When the lock is lost,
// setReadOnly rebuilds the panel through showTable, so model, mapper and controls are new objects
// by the time this returns false. A caller must return at once and not use pointers it took
// before.
bool TUserDBPage::familyStillOurs()
{
    // The user database takes no part in the pedigree database's transactions: the family's lock
    // is refreshed just before its rows are written, and a lost one stops the write.
    TPedigreeDBSource *source = fSource ? fSource : libraryDBSource();
    if (!source || source->refreshHeldLock())
        return true;
    if (fModel)
        fModel->revertAll();
    setReadOnly(true);
    return false;
}

// Drops whatever the panel held without posting it, so the caller posts first if the edit is to be
// kept. No table is opened here: the last chosen one stays in fCurrentInfoSheetTag, and showEvent
// opens it for the new individual.
void TUserDBPage::showIndividual(const QString &accessionNo,
                                 int pedigreeID,
                                 bool fromDatabase,
                                 TPedigreeDBSource *source)
{
    clearPanel();
    fSource = source;
    bool numeric = false;
    // Only an id that is wholly an integer counts: " 12 " is accepted, while "" and "A12" leave
    // fHasID false, which hides the buttons and makes showTable do nothing.
    accessionNo.trimmed().toInt(&numeric);
    fAccessionNo = accessionNo.trimmed();
    fPedigreeID = pedigreeID;
    fHasID = numeric;
    fButtonTables.clear();
    TUserDatabase *db = database();
    if (db) {
        db->prepare();
        fButtonTables = db->buttonTables();
    }
    // All four conditions are needed. If one fails, the remembered table is forgotten below as
    // well, so that showEvent has nothing to reopen.
    const bool offered = fHasID && fromDatabase && db && db->connectionSet();
    for (int i = 0; i < fButtons.size(); ++i) {
        const bool hasTable = i < fButtonTables.size();
        if (hasTable)
            fButtons[i]->setText(spaceBeforeCapitals(db->tableList().value(fButtonTables[i])));
        fButtons[i]->setVisible(offered && hasTable);
    }
    if (!offered)
        fCurrentInfoSheetTag = -1;
}

// Controls take their read-only state when they are built, so a change rebuilds the panel. This
// drops unposted edits.
void TUserDBPage::setReadOnly(bool readOnly)
{
    if (fReadOnly == readOnly)
        return;
    fReadOnly = readOnly;
    if (fModel)
        showTable();
}

void TUserDBPage::colourButtons(int chosen)
{
    for (int i = 0; i < fButtons.size(); ++i)
        fButtons[i]->setStyleSheet(i == chosen ? QStringLiteral("background-color: white;")
                                               : QString());
}

// Posting comes before the tag is changed: a lock lost during post rebuilds the panel from
// fCurrentInfoSheetTag, which must still name the table being left.
void TUserDBPage::chooseTable(int index)
{
    if (index < 0 || index >= fButtonTables.size())
        return;
    post();
    colourButtons(index);
    fCurrentInfoSheetTag = fButtonTables[index];
    showTable();
}

void TUserDBPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page is left when the form's tabs move away from it; the form's hiding is not a
    // leaving (Cancel must not write).
    if (!fTabs) {
        // Takes the nearest tab widget above the page. The search is made at showing time because
        // the page may not yet have its final parent in the constructor, and once fTabs is set the
        // signal is not connected again.
        for (QWidget *up = parentWidget(); up && !fTabs; up = up->parentWidget())
            fTabs = qobject_cast<QTabWidget *>(up);
        if (fTabs)
            connect(fTabs, &QTabWidget::currentChanged, this, [this] {
                QWidget *current = fTabs->currentWidget();
                // The page may sit deeper inside a tab's own widget, so a current tab that
                // contains it also counts as still being here.
                if (!current || (current != this && !current->isAncestorOf(this)))
                    leavePage();
            });
    }
    TUserDatabase *db = database();
    // Opens the remembered table only when no model exists, so hiding and showing the page again
    // keeps edits in progress.
    if (db && db->connectionSet() && fCurrentInfoSheetTag >= 0 && !fModel)
        showTable();
}

void TUserDBPage::leavePage()
{
    post();
}

// Without an id it returns before clearing anything. Otherwise the old panel goes first, together
// with any edits not posted by then.
void TUserDBPage::showTable()
{
    if (!fHasID)
        return;
    clearPanel();
    TUserDatabase *db = database();
    if (!db || fCurrentInfoSheetTag < 0 || !db->connectionSet())
        return;
    const QString table = db->tableList().value(fCurrentInfoSheetTag);
    fModel = new QSqlTableModel(this, db->connection().database());
    // Edits stay in the model's cache until submitAll, which gives post the chance to look for
    // changes and refresh the lock before anything is written.
    fModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    fModel->setTable(table);
    // Both keys are whole numbers written as numbers.
    fModel->setFilter(QStringLiteral("(%1 = %2) AND (%3 = %4)")
                          .arg(db->quotedField(kAccessionNo),
                               QString::number(fAccessionNo.toInt()),
                               db->quotedField(kPedigreeID),
                               QString::number(fPedigreeID)));
    // Must be connected before insertRow below, which emits primeInsert while it runs. Otherwise
    // the new row would lack its keys and fPrimed would not be filled.
    connect(fModel, &QSqlTableModel::primeInsert, this, &TUserDBPage::primeInsert);
    // After a failed select the model stays but has no mapper or controls, so post has nothing to
    // write, and the next clearPanel removes it.
    if (!fModel->select()) {
        reportRefusal();
        return;
    }

    auto *title = new QLabel(QStringLiteral("Data for table: ") + table, fUi->UserDBPanel);
    title->setObjectName(QStringLiteral("TableTitle"));
    title->setGeometry(87, 8, 460, 24);
    title->setStyleSheet(QStringLiteral("color: #008000;"));
    title->setFont(QFont(QStringLiteral("Cambria"), 14));
    title->show();
    fControls << title;

    fMapper = new QDataWidgetMapper(this);
    fMapper->setModel(fModel);
    fMapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    // The mappings have to exist before setCurrentIndex, which is what fills the controls from the
    // row.
    buildControls(fModel->record());

    // An individual without a row gets a pending one to type into. In read-only mode none is
    // added, so the controls stay empty.
    if (fModel->rowCount() == 0 && !fReadOnly) {
        fInserting = fModel->insertRow(0);
    }
    if (fModel->rowCount() > 0)
        fMapper->setCurrentIndex(0);
}

void TUserDBPage::buildControls(const QSqlRecord &record)
{
    TUserDatabase *db = database();
    const QHash<QString, QString> types = db->declaredColumnTypes(fModel->tableName());
    const bool flags = db->smallIntegersAreFlags();
    int shownCount = 0;
    for (int i = 0; i < record.count(); ++i)
        if (!TUserDatabase::isHiddenField(record.fieldName(i)))
            ++shownCount;
    // Half of the shown fields, but compared below with i, which counts hidden ones too. With ten
    // fields of which the first two are hidden, half is 4 and the switch comes after i = 3: two
    // fields stand on the left and six on the right.
    const int half = shownCount / 2;
    int column = 0;
    int top = kTop;
    int right = 0;
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        if (TUserDatabase::isHiddenField(field))
            continue;
        const QString type = types.value(field.toUpper());
        TUserDatabase::eFieldControl kind = TUserDatabase::fieldControl(type, flags);
        // Only plain edit fields are looked up: a date, flag, memo or picture keeps its own
        // control even if its name has a look-up.
        const TUserDatabase::TLookup *lookup =
            kind == TUserDatabase::eFieldControl::fcEdit ? db->lookup(field) : nullptr;
        QWidget *control = nullptr;
        QString prefix;
        int height = kControlHeight;
        if (lookup) {
            auto *box = new TLookupBox(fUi->UserDBPanel);
            if (lookup->numFields == 0) {
                // A table of one field: the list of its values, stored as they are.
                prefix = QStringLiteral("DBComboBox");
                for (const QString &value : lookup->values)
                    box->addItem(value, value);
            } else {
                prefix = QStringLiteral("DBLookupComboBox");
                for (int row = 0; row < lookup->keys.size(); ++row)
                    box->addItem(lookup->texts.value(row), lookup->keys[row]);
            }
            // Combo boxes and check boxes have no read-only mode in Qt, so they are disabled
            // instead.
            box->setEnabled(!fReadOnly);
            control = box;
        } else {
            switch (kind) {
            case TUserDatabase::eFieldControl::fcCheckBox: {
                auto *box = new TFieldCheckBox(QStringLiteral("Yes/No"), fUi->UserDBPanel);
                box->setEnabled(!fReadOnly);
                prefix = QStringLiteral("DBCheckBox");
                control = box;
                break;
            }
            case TUserDatabase::eFieldControl::fcDate: {
                auto *date = new TFieldDate(fUi->UserDBPanel);
                date->setReadOnly(fReadOnly);
                prefix = QStringLiteral("DBDateEdit");
                control = date;
                break;
            }
            case TUserDatabase::eFieldControl::fcMemo: {
                auto *memo = new TFieldMemo(fUi->UserDBPanel);
                memo->setReadOnly(fReadOnly);
                prefix = QStringLiteral("DBMemo");
                height = kMemoStep;
                control = memo;
                break;
            }
            case TUserDatabase::eFieldControl::fcPicture:
                prefix = QStringLiteral("DBImage");
                height = kMemoStep;
                control = new TPictureBox(fUi->UserDBPanel);
                break;
            case TUserDatabase::eFieldControl::fcEdit: {
                auto *edit = new TFieldEdit(fUi->UserDBPanel);
                edit->setReadOnly(fReadOnly);
                // Only floating-point fields get the conversion keys, which eventFilter handles.
                if (TUserDatabase::isFloatType(type))
                    edit->installEventFilter(this);
                prefix = QStringLiteral("DBEdit");
                control = edit;
                break;
            }
            }
        }
        control->setObjectName(componentName(prefix, field));
        // fieldControl searches by this property. The captions and the title don't carry it, so
        // only bound controls are found.
        control->setProperty("fieldName", field);
        control->setGeometry(kControlLeft[column], top, kControlWidth, height);
        // The keys tie the row to the individual and are filled by primeInsert, so the user can
        // see them but not change them.
        if (field.compare(kAccessionNo, Qt::CaseInsensitive) == 0
            || field.compare(kPedigreeID, Qt::CaseInsensitive) == 0)
            control->setEnabled(false);
        control->show();
        // i is the field's place in the whole record, hidden fields included, which makes it the
        // model's column number. Naming the property makes the mapper read and write fieldValue.
        fMapper->addMapping(control, i, kValueProperty.toLatin1());
        // A date box takes its parts in the one order it shows: that order stands beside it,
        // within the box's own width.
        if (qobject_cast<TFieldDate *>(control)) {
            auto *order = new QLabel(QStringLiteral("dd/mm/yyyy"), fUi->UserDBPanel);
            order->setObjectName(control->objectName() + QStringLiteral("OrderLbl"));
            const int orderWidth = order->sizeHint().width();
            // With a hint 60 wide, the box shrinks from 190 to 126 and the hint starts 130 from
            // its left edge, leaving a gap of 4.
            control->setGeometry(kControlLeft[column], top, kControlWidth - orderWidth - 4, height);
            order->setGeometry(kControlLeft[column] + kControlWidth - orderWidth, top + 3,
                               orderWidth, 16);
            order->show();
            fControls << order;
        }

        auto *label = new QLabel(spaceBeforeCapitals(field), fUi->UserDBPanel);
        label->setObjectName(componentName(QStringLiteral("Label"), field));
        // The width works out at 172 - 12 - 4 = 156. The second column has the same 160 between
        // caption and control, so one formula serves both.
        label->setGeometry(kLabelLeft[column], top + 3, kControlLeft[0] - kLabelLeft[0] - 4, 16);
        label->show();
        fControls << label << control;

        right = std::max(right, control->geometry().right());
        top += kind == TUserDatabase::eFieldControl::fcMemo ? kMemoStep : kRowStep;
        // The hidden fields count in i: the switch follows the field's place in the table.
        if (column == 0 && i + 1 >= half) {
            column = 1;
            top = kTop;
        }
    }
    int bottom = 0;
    for (QWidget *control : std::as_const(fControls))
        bottom = std::max(bottom, control->geometry().bottom());
    // The width only ever grows, while the height follows the lowest control of the current table
    // and can shrink again.
    fUi->UserDBPanel->resize(std::max(fUi->UserDBPanel->width(), right + 12), bottom + 12);
}

void TUserDBPage::primeInsert(int /*row*/, QSqlRecord &record)
{
    const QHash<QString, QString> types = database()->declaredColumnTypes(fModel->tableName());
    const bool flags = database()->smallIntegersAreFlags();
    // Setting the generated flag is what makes the model include the field in its INSERT
    // statement.
    const auto prime = [&record](int at, const QVariant &value) {
        record.setValue(at, value);
        record.setGenerated(at, true);
    };
    // Besides the two keys, flag fields from the third column on start as false, so a new row
    // stores false where the user leaves a box unticked, and not NULL.
    for (int i = 0; i < record.count(); ++i) {
        const QString field = record.fieldName(i);
        if (field.compare(kAccessionNo, Qt::CaseInsensitive) == 0)
            prime(i, fAccessionNo.toInt());
        else if (field.compare(kPedigreeID, Qt::CaseInsensitive) == 0)
            prime(i, fPedigreeID);
        else if (i >= 2
                 && TUserDatabase::fieldControl(types.value(field.toUpper()), flags)
                        == TUserDatabase::eFieldControl::fcCheckBox)
            prime(i, false);
    }
    // Kept for hasUserChanges, which compares the pending row with this copy.
    fPrimed = record;
}

bool TUserDBPage::hasUserChanges() const
{
    if (!fModel || fModel->rowCount() == 0)
        return false;
    // A pending inserted row is dirty from the start, so isDirty can only answer for a row that
    // already exists.
    if (!fInserting)
        return fModel->isDirty();
    // A new row is written only once something beyond its primed values was entered.
    const QSqlRecord now = fModel->record(0);
    for (int i = 0; i < now.count(); ++i)
        if (!sameValue(now.value(i), fPrimed.value(i)))
            return true;
    return false;
}

// True also means there was nothing to write: no table shown, read only, or no change. After a
// refusal by the database the edits stay in the model and the controls, so they can be corrected
// and posted again.
bool TUserDBPage::post()
{
    if (!fModel || !fMapper || fControls.isEmpty())
        return true;
    if (fReadOnly) {
        fModel->revertAll();
        return true;
    }
    // This only moves the controls' values into the model. It must precede hasUserChanges, which
    // looks at the model and not at the controls.
    fMapper->submit();
    if (!hasUserChanges())
        return true;
    if (!familyStillOurs())
        return false;
    if (!fModel->submitAll()) {
        reportRefusal();
        return false;
    }
    // The row now exists: the next post updates it.
    fInserting = false;
    // A successful submitAll selects the rows afresh, which makes the mapper lose its place, so it
    // is put back on the row.
    if (fModel->rowCount() > 0)
        fMapper->setCurrentIndex(0);
    return true;
}

// The failure is recorded in the model, while showDBErrors is given the connection, so the error
// is copied across first. Call this before clearPanel, which deletes the model.
void TUserDBPage::reportRefusal()
{
    TUserDatabase *db = database();
    if (!db || !fModel)
        return;
    TDBConnection &connection = db->connection().connection();
    connection.setLastError(fModel->lastError());
    showDBErrors(connection);
}

// Leaves fCurrentInfoSheetTag alone, so the same table can be opened again. The pointers are reset
// to null because showEvent, post and deleteRecord use them to tell whether a table is shown.
void TUserDBPage::clearPanel()
{
    if (fModel)
        fModel->revertAll();
    for (QWidget *control : std::as_const(fControls))
        delete control;
    fControls.clear();
    delete fMapper;
    fMapper = nullptr;
    delete fModel;
    fModel = nullptr;
    fInserting = false;
}

// Nothing is posted on closing: edits that were not written before are dropped.
void TUserDBPage::closeQuery()
{
    clearPanel();
}

void TUserDBPage::deleteRecord()
{
    // A row still being inserted is not yet in the database, so there is nothing to delete.
    if (fReadOnly || !fModel || fInserting || fModel->rowCount() == 0)
        return;
    const QString table = fModel->tableName();
    if (showMessageDialog(QStringLiteral("Deleting record"),
                          QStringLiteral("Delete this record of table ") + table + QLatin1Char('?'),
                          QString(),
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        != mrYes)
        return;
    if (!familyStillOurs())
        return;
    // Pending edits are dropped first, so that submitAll carries out the deletion alone.
    fModel->revertAll();
    fModel->removeRow(0);
    if (!fModel->submitAll())
        reportRefusal();
    // The chosen table is remembered, so after a successful deletion the next showing of the page
    // offers an empty new row.
    clearPanel();
}

// Searches the controls now on the panel. It is unrelated to TUserDatabase::fieldControl, which
// picks the kind of control for a column type.
QWidget *TUserDBPage::fieldControl(const QString &fieldName) const
{
    for (QWidget *control : fControls)
        if (control->property("fieldName").toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

// Letters outside ASCII are replaced too, one "_" for each: "DBEdit" with "Größe" gives
// "DBEditGr__e". Different fields can therefore end up with the same name, so look a control up by
// its fieldName property.
QString TUserDBPage::componentName(const QString &prefix, const QString &fieldName)
{
    QString name = prefix + fieldName;
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            c = u'_';
    return name;
}

QString TUserDBPage::convertedText(const QString &text, int key)
{
    // The two parts are captured as separate whole numbers because the point is a separator and
    // not a decimal point: "5.10" is 5 feet 10 inches, while "5.1" is 5 feet 1 inch.
    static const QRegularExpression wholeNumbers(QStringLiteral(R"(^\s*(\d+)(?:\.(\d+))?\s*$)"));
    if (key != Qt::Key_K && key != Qt::Key_M)
        return text;
    const QRegularExpressionMatch match = wholeNumbers.match(text);
    if (!match.hasMatch())
        return text;
    const double a = match.captured(1).toDouble();
    // The second part may be left out: "11" alone means 11 stones or feet and nothing more.
    const double b = match.hasCaptured(2) ? match.captured(2).toDouble() : 0.0;
    // "%5.2f" through asprintf writes "." whatever the locale.
    const double value = key == Qt::Key_K ? (a * 14 + b) * 0.4536 : (a * 12 + b) * 0.0254;
    // "11.7" with K gives (11 * 14 + 7) * 0.4536 = 73.0296, so "73.03". "5.10" with M gives 70 *
    // 0.0254 = 1.778, padded to five characters as " 1.78".
    return QString::asprintf("%5.2f", value);
}

// Acts on the key's release and only while Ctrl is the sole modifier held. The event is passed on
// in every case, so the edit's normal handling still takes place.
bool TUserDBPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (edit && !edit->isReadOnly() && key->modifiers() == Qt::ControlModifier
            && !edit->text().isEmpty()) {
            const QString converted = convertedText(edit->text(), key->key());
            if (converted != edit->text())
                edit->setText(converted);
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "uUserDBPage.moc"
