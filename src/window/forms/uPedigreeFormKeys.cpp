/*
 * Turns key releases into commands on the pedigree. An event filter on the application notes in
 * fKeysDown the presses that reach this window or its controls; keyReleaseEvent takes a release
 * only when its press was noted, and passes the key to FormKeyUp. That calls applyKey, which
 * leaves the action shortcuts alone and runs the first fitting row of keyRows, and the row's
 * answer decides whether the drawing is repainted. watchKeyPresses has to run before any of this,
 * as without noted presses no release is acted on.
 */
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <exception>
#include <functional>

// The pedigree window's key table. Keys act when they come up, with their modifiers compared
// exactly: "Ctrl" is Ctrl alone. Releases of the scroll bars and the side panel reach the
// window too, as the controls leave them unhandled.

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

/** Only the modifiers the table tells apart: the keypad flag and the like are dropped. */
Qt::KeyboardModifiers tableModifiers(Qt::KeyboardModifiers modifiers)
{
    // The rows compare modifiers for equality, so a stray flag would make them miss: Ctrl+Left
    // arriving with the keypad flag is reduced to plain Ctrl and still equals kCtrl.
    return modifiers
           & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

/** The text as the host reads it: UTF-16 ending in a zero. */
const char16_t *utf16Text(const QString &text)
{
    // The pointer reaches into the string's own buffer: it holds only while that string lives
    // unchanged.
    return reinterpret_cast<const char16_t *>(text.utf16());
}

bool quickEditOn()
{
    return ::settings().QuickEdit();
}

void symbolShouldBeSelected(const QString &title)
{
    showMessageDialog(
        title, QStringLiteral("A symbol should be selected"), QString(), cbOK, 0, tiInformation);
}

// The key groups of the table's rows, and the row for whatever modifiers are held.
constexpr int kEveryKey = -1;
// The groups are negative because Qt's key codes are positive, so a group can't be mistaken for a
// single key. TKeyRow::fits spells out which keys each one covers; a new group needs a case there,
// or its rows fit nothing.
constexpr int kArrowKeys = -2;
constexpr int kDigitKeys = -3;
constexpr int kDataFormKeys = -4; // F6, F7 and F8
// The full mask also holds the keypad bit, which tableModifiers removes, so no real key state
// equals this value and it can serve as a marker.
constexpr Qt::KeyboardModifiers kAnyModifiers = Qt::KeyboardModifierMask;

/** A row naming an action without a shortcut: its routine runs when the key comes up. */
std::function<bool(TPedigreeForm &, int, Qt::KeyboardModifiers)> runs(const char *name)
{
    // Only the pointer is captured, so the name has to outlive the table; a string literal does.
    // The answer is true whatever the action did, which means a repaint follows.
    return [name](TPedigreeForm &form, int, Qt::KeyboardModifiers) {
        form.runAction(QString::fromLatin1(name));
        return true;
    };
}

eDirections arrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return dLeft;
    case Qt::Key_Right:
        return dRight;
    case Qt::Key_Up:
        return dUp;
    case Qt::Key_Down:
        return dDown;
    default:
        return dNone;
    }
}

} // namespace

namespace {

/** Where a key is on the keyboard: its scan code when the platform gives one, else its code. */
quint32 keyPlace(const QKeyEvent &event)
{
    // The key code can differ between press and release of one key: Shift+1 may go down as an
    // exclamation mark and come up as 1 when Shift is let go first. The scan code stays the same,
    // so the release still finds its press.
    return event.nativeScanCode() != 0 ? event.nativeScanCode() : quint32(event.key());
}

} // namespace

/**
 * Notes the keys whose press reached the window or one of its controls. A press that ran a
 * shortcut (a ribbon page's Alt+letter, an action's keys) reaches no widget, so its release,
 * which can come after Alt or Ctrl is up already, is no command of its own.
 */
class TPedigreeForm::TKeyPressWatch final : public QObject
{
public:
    // The window is the parent and so deletes the watch; Qt drops an event filter by itself when
    // the filter object is destroyed.
    explicit TKeyPressWatch(TPedigreeForm &window)
        : QObject(&window)
        , fWindow(window)
    {
        // Installed on the application and not on the window, because a control may consume a
        // press that the window then never sees, while its release still arrives here.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            // isAncestorOf answers true only within the same top-level window, so keys pressed in
            // a dialog are not noted even when this form is the dialog's parent.
            if (widget && (widget == &fWindow || fWindow.isAncestorOf(widget)))
                fWindow.fKeysDown.insert(keyPlace(*static_cast<QKeyEvent *>(event)));
        }
        // False lets the event go on to its receiver: the filter only listens.
        return false;
    }

private:
    TPedigreeForm &fWindow;
};

void TPedigreeForm::watchKeyPresses()
{
    // No pointer is kept, as the watch is the window's child from its constructor on.
    new TKeyPressWatch(*this);
}

void TPedigreeForm::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats its press and release; only the last release counts. Keys typed into
    // a text box (the in-place editor) are the box's, not commands.
    const auto *typingInto = qobject_cast<QLineEdit *>(focusWidget());
    if (event->isAutoRepeat() || (typingInto && typingInto->isVisible()))
        return;
    // The removal is also the test: it fails when no press was noted, and one noted press pays for
    // one release only.
    if (!fKeysDown.remove(keyPlace(*event)))
        return;
    // The platform can't change while the program runs, so it is asked once.
    static const bool fromX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    FormKeyUp(tableKey(event->key(), event->nativeScanCode(), fromX11), event->modifiers());
}

// On X11 the digit row is recognised by its place, not by its character, because with Shift held,
// or on a layout that has other signs there, the key code is no digit. Elsewhere the key passes
// through unchanged.
int TPedigreeForm::tableKey(int key, quint32 nativeScanCode, bool fromX11)
{
    constexpr quint32 kFirstDigitCode = 10; // the "1" key; "9" is 18
    // Scan code 12 gives Key_1 + 2, which is Key_3. Code 19 lies just past the range, so the key
    // after "9" keeps its own code.
    if (fromX11 && nativeScanCode >= kFirstDigitCode && nativeScanCode < kFirstDigitCode + 9)
        return Qt::Key_1 + int(nativeScanCode - kFirstDigitCode);
    return key;
}

// The common end of each key: run its routine, tell a failure, bring the actions up to date and
// repaint if something happened. When a routine throws, acted keeps its initial true, so the
// drawing is repainted and shows whatever state the family was left in.
void TPedigreeForm::FormKeyUp(int Key, Qt::KeyboardModifiers Shift)
{
    // A write that fails is told; it never leaves the key handler.
    bool acted = true;
    try {
        acted = applyKey(Key, tableModifiers(Shift));
    } catch (const std::exception &error) {
        tellChangeNotCompleted(error);
    }
    // A routine may have started to close the window, as the Alt+X row can; from then on neither
    // the actions nor the drawing are touched.
    if (closingDown)
        return;
    // Done even when no row acted, so the enabled states do not depend on the answers of the
    // routines.
    updateActions();
    if (acted)
        DisplayBox()->update();
}

// The table is built on the first call and shared by all windows, which is why each routine is
// handed the form instead of capturing one. Order matters: rows with exact modifiers stand before
// the kAnyModifiers row of the same key, or they would never be reached. Alt+M, for example, must
// come before the general M row. A quick-edit row is passed over while the mode is off, so M alone
// then goes on to the calculation shortcuts at the end.
const std::vector<TPedigreeForm::TKeyRow> &TPedigreeForm::keyRows()
{
    using M = Qt::KeyboardModifiers;
    // A row acts for its key with exactly its modifiers (kAnyModifiers: whatever is held), in
    // quick-edit mode only when it says so. The first row that fits the key is the key's one
    // row: its routine answers whether anything happened.
    static const std::vector<TKeyRow> rows = {
        {Qt::Key_Home,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().Pedigree().clearSelections();
             f.PedigreeObject().Pedigree().selectFirstSymbol();
             return true;
         }},
        {kArrowKeys,
         kCtrl,
         false,
         [](TPedigreeForm &f, int key, M) {
             const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
             // Left and Right scroll across, Up and Down along the height; Left and Up give -1,
             // the other two +1.
             f.scrollLine(across ? Qt::Horizontal : Qt::Vertical,
                          key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
             return true;
         }},
        {kArrowKeys,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int key, M m) {
             TPedigreeObject &object = f.PedigreeObject();
             // Shifting needs any selected object, whereas moving the selection below needs a
             // selected symbol to start from.
             if (m == kShiftCtrl && object.Pedigree().numSelectedObjects() > 0) {
                 object.shiftSymbols(arrowDirection(key));
                 return true;
             }
             // Any other state moves the selection to the neighbour that way; Shift adds it.
             if (object.Pedigree().numSymbolsSelected() == 0)
                 return false;
             object.moveSelection(arrowDirection(key), m.testFlag(Qt::ShiftModifier));
             f.repaintDrawing();
             return true;
         }},
        {Qt::Key_Delete,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M) {
             // Annotations go at once; individuals only after the user agreed.
             f.PedigreeObject().DeleteKeyPressed();
             if (f.PedigreeObject().Pedigree().numSymbolsSelected() > 0
                 && showMessageDialog(QStringLiteral("Deleting symbols"),
                                      QStringLiteral("Do you want to delete the selected symbols?"),
                                      QString(),
                                      cbYes | cbNo,
                                      0,
                                      tiQuestion)
                        == mrYes)
                 f.DeleteSymbolClick();
             return true;
         }},
        {kDigitKeys,
         kCtrl,
         false,
         [](TPedigreeForm &f, int key, M) {
             // The group holds 1 to 9 only, so the difference is the digit itself: Key_3 gives 3,
             // and 0 never arrives.
             f.PedigreeObject().Pedigree().addNumToSymbol(key - Qt::Key_0);
             return true;
         }},
        {kDigitKeys,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int key, M m) {
             // Ctrl with a digit was taken by the row above in either mode; the other modifiers
             // come here and are passed on.
             f.addQuickDisease(key - Qt::Key_0, m);
             return true;
         }},
        {Qt::Key_A, kNone, false, runs("AddAction")},
        {Qt::Key_A,
         kCtrl,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().selectAll();
             return true;
         }},
        {Qt::Key_B,
         kNone,
         true,
         [](TPedigreeForm &f, int, M) {
             f.AddBroRActionExecute();
             return true;
         }},
        {Qt::Key_B,
         Qt::ShiftModifier,
         true,
         [](TPedigreeForm &f, int, M) {
             f.AddBroLActionExecute();
             return true;
         }},
        {Qt::Key_C,
         kNone,
         false,
         [](TPedigreeForm &, int, M) {
             ::settings().setQuickDiseaseList();
             return true;
         }},
        {Qt::Key_D,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M m) {
             f.AddDauActionExecute(m);
             return true;
         }},
        {Qt::Key_E,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M m) {
             TPedigreeObject &object = f.PedigreeObject();
             if (m == kNone && object.Pedigree().numSymbolsSelected() > 0) {
                 object.storedOrTakenBack([&object] { object.Pedigree().toggleLiveState(); });
                 // Dead, an age written under the initials.
                 object.spaceRowsOfSelectedAfterTextEdit();
                 f.repaintDrawing();
             } else {
                 symbolShouldBeSelected(QStringLiteral("Altering live status"));
             }
             return true;
         }},
        {Qt::Key_F,
         kShiftAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().changeSex(female);
             return true;
         }},
        {Qt::Key_H,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M m) {
             // Only Shift picks the side. The complete modifiers go along to the routine, so
             // further keys held with Shift are not lost.
             if (m.testFlag(Qt::ShiftModifier))
                 f.ActionAddChildLExecute(m);
             else
                 f.ActionAddChildRExecute(m);
             return true;
         }},
        {Qt::Key_I,
         kCtrl,
         false,
         [](TPedigreeForm &f, int, M) {
             if (f.PedigreeObject().Pedigree().numSymbolsSelected() > 0)
                 f.DisplayBoxDblClick();
             else
                 symbolShouldBeSelected(QStringLiteral("Edit individual details"));
             return true;
         }},
        {Qt::Key_I,
         kNone,
         true,
         [](TPedigreeForm &f, int, M) {
             if (f.PedigreeObject().Pedigree().numSymbolsSelected() > 0) {
                 f.PedigreeObject().QuickEdit(Qt::Key_I);
                 f.PedigreeObject().spaceRowsOfSelectedAfterTextEdit();
             } else {
                 symbolShouldBeSelected(QStringLiteral("Edit individual details"));
             }
             return true;
         }},
        {Qt::Key_L,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M m) {
             if (m.testFlag(Qt::ShiftModifier))
                 f.ActionAddSiblingLExecute();
             else
                 f.ActionAddSiblingRExecute();
             return true;
         }},
        {Qt::Key_M,
         kAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.showSidePanel(spManifestations);
             return true;
         }},
        {Qt::Key_M,
         kShiftAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().changeSex(male);
             return true;
         }},
        {Qt::Key_M,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M m) {
             // Alt and Shift+Alt were taken by the two rows above; what is left, Shift alone
             // included, comes here.
             f.MiscarriageActionExecute(m);
             return true;
         }},
        {Qt::Key_N,
         kCtrl,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().SetNoIssue();
             return true;
         }},
        {Qt::Key_N,
         kCtrlAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.newIndividualFromHost();
             return true;
         }},
        {Qt::Key_O,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M m) {
             f.AddSonActionExecute(m);
             return true;
         }},
        {Qt::Key_P,
         kNone,
         true,
         [](TPedigreeForm &f, int, M) {
             f.quickEditParents();
             return true;
         }},
        {Qt::Key_Q,
         kNone,
         false,
         [](TPedigreeForm &f, int, M) {
             // The row is not limited to quick-edit mode, so Q is answered with the mode on or
             // off.
             f.PedigreeObject().updateQuickEdit();
             f.PedigreeObject().Pedigree().selectFirstSymbol();
             return true;
         }},
        {Qt::Key_R,
         kAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.showSidePanel(spAddRelatives);
             return true;
         }},
        {Qt::Key_R,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M m) {
             TPedigreeObject &object = f.PedigreeObject();
             // False here means no repaint, but the key is used up all the same: applyKey does not
             // look at later rows once one has fitted.
             if (object.Pedigree().numSymbolsSelected() == 0)
                 return false;
             if (m == kCtrl) {
                 object.setProbands(consultand);
                 return true;
             }
             if (m == kShiftCtrl) {
                 object.setProbands(consultand, true);
                 return true;
             }
             if (m == kCtrlAlt) {
                 object.setProbands(proband);
                 return true;
             }
             // Plain R and the remaining combinations end here without effect and are not offered
             // to the calculation shortcuts. Alt+R does not get this far, as its own row stands
             // above.
             return false;
         }},
        {Qt::Key_S,
         kAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.showSidePanel(spSymbols);
             return true;
         }},
        {Qt::Key_S,
         Qt::ShiftModifier,
         true,
         [](TPedigreeForm &f, int, M) {
             f.AddSisLActionExecute();
             return true;
         }},
        {Qt::Key_S,
         kNone,
         true,
         [](TPedigreeForm &f, int, M) {
             f.AddSisRActionExecute();
             return true;
         }},
        {Qt::Key_T,
         kAnyModifiers,
         true,
         [](TPedigreeForm &f, int, M) {
             f.DizygoticTwinExecute();
             return true;
         }},
        {Qt::Key_U,
         kShiftAlt,
         false,
         [](TPedigreeForm &f, int, M) {
             f.PedigreeObject().changeSex(sexUnknown);
             return true;
         }},
        {Qt::Key_U,
         kNone,
         true,
         [](TPedigreeForm &f, int, M) {
             f.ParentsUnknown();
             return true;
         }},
        {Qt::Key_X, kAlt, false, runs("ExitAction")},
        {Qt::Key_F1,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M) {
             // Help changes nothing on the drawing, so the answer is false whether or not a page
             // was shown.
             showHelpTopic(f.helpTopicUnderPointer());
             return false;
         }},
        {Qt::Key_F3, kNone, false, runs("RedrawPositionsAction")},
        {Qt::Key_F4, kCtrl, false, runs("RemoveAnchorsAction")},
        {Qt::Key_F5,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int, M) {
             f.togglePopups();
             return true;
         }},
        {kDataFormKeys,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int key, M m) {
             TPedigreeObject &object = f.PedigreeObject();
             if (object.Pedigree().numSymbolsSelected() == 0)
                 return false;
             // -1 stands for a combination without a page. Shift+F6 gives 6 and Ctrl+F7 gives 4,
             // while Ctrl+F6 stays at -1 and opens nothing. F8 has no such case: Ctrl gives 8 and
             // anything else 2.
             int page = -1;
             if (key == Qt::Key_F6)
                 page = m == kNone ? 0 : m == Qt::ShiftModifier ? 6 : -1;
             else if (key == Qt::Key_F7)
                 page = m == kNone ? 1 : m == kCtrl ? 4 : m == Qt::ShiftModifier ? 5 : -1;
             else
                 page = m == kCtrl ? 8 : 2;
             if (page < 0)
                 return false;
             // The number does more than choose the page: editDetailsOnPage reads the user fields
             // again after the form, if they are shown, except for page 6.
             f.editDetailsOnPage(page);
             return true;
         }},
        // Last: the shortcuts of the calculation entries, by their exact key and modifiers.
        {kEveryKey,
         kAnyModifiers,
         false,
         [](TPedigreeForm &f, int key, M m) { return f.runCalculationShortcut(key, m); }},
    };
    return rows;
}

// The mode and the modifiers are tested before the key, so a group row gets no further unless both
// suit. Expects modifiers already reduced by tableModifiers.
bool TPedigreeForm::TKeyRow::fits(int Key, Qt::KeyboardModifiers Shift, bool quickEdit) const
{
    if (quickEditOnly && !quickEdit)
        return false;
    // Equality, not inclusion: Shift+Ctrl does not fit a row that asks for kCtrl.
    if (!(modifiers == kAnyModifiers || modifiers == Shift))
        return false;
    switch (key) {
    case kEveryKey:
        return true;
    case kArrowKeys:
        return Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up
               || Key == Qt::Key_Down;
    case kDigitKeys:
        // Key_0 is left out, so a 0 can only match the last row.
        return Key >= Qt::Key_1 && Key <= Qt::Key_9;
    case kDataFormKeys:
        return Key == Qt::Key_F6 || Key == Qt::Key_F7 || Key == Qt::Key_F8;
    default:
        return key == Key;
    }
}

// Compares the key with the shortcut texts of the action rows, so a shortcut given to an action
// there silences the same key in keyRows without a change to that table.
bool TPedigreeForm::isActionShortcut(int Key, Qt::KeyboardModifiers Shift) const
{
    const QKeySequence pressed(QKeyCombination(Shift, Qt::Key(Key)));
    // The first character is read without a null test, so an action without a shortcut must hold
    // an empty text and not a null pointer. Only a shortcut of one key combination can be equal to
    // the pressed one.
    for (const TPedigreeActionRow &row : pedigreeActionRows())
        if (*row.shortcut && QKeySequence(QString::fromLatin1(row.shortcut)) == pressed)
            return true;
    return false;
}

// True when a routine reports that something happened; false for an action's shortcut, for a key
// without a row and for a routine that declined. An exception from a routine passes through to
// FormKeyUp, which tells it.
bool TPedigreeForm::applyKey(int Key, Qt::KeyboardModifiers Shift)
{
    // The actions' shortcuts ran when the key went down: one path per key.
    if (isActionShortcut(Key, Shift))
        return false;
    // Read once per key, before any routine runs, so all rows are judged by the same mode even if
    // the chosen routine changes it.
    const bool quickEdit = quickEditOn();
    // The answer of the first fitting row is final, a false one too.
    for (const TKeyRow &row : keyRows())
        if (row.fits(Key, Shift, quickEdit))
            return row.routine(*this, Key, Shift);
    return false;
}

void TPedigreeForm::addQuickDisease(int n, Qt::KeyboardModifiers Shift)
{
    if (PedigreeObject().Pedigree().numSymbolsSelected() == 0) {
        symbolShouldBeSelected(QStringLiteral("Adding a diagnosis"));
        return;
    }
    // Quick diseases follow the panel's items; with Shift the disease's colour is edited.
    constexpr int kFirstQuickDisease = 1001;
    // The table passes 1 to 9, so the items run from 1002 to 1010: digit 3 asks for item 1004.
    diagnosisItem(kFirstQuickDisease + n, Shift);
}

// Hands the one selected individual to the host's callback and stores the id the host returns.
// Does nothing without a host, without a callback or unless exactly one symbol is selected. The
// call is synchronous, so the window waits for the host; a failure thrown while saving is told by
// FormKeyUp.
void TPedigreeForm::newIndividualFromHost()
{
    const TNewIndividualHost *host = TScopedInstance<TNewIndividualHost>::installed();
    const TNewIndividualCallback callback = host ? host->callback : nullptr;
    TPedigree &pedigree = PedigreeObject().Pedigree();
    if (!callback || pedigree.numSymbolsSelected() != 1)
        return;
    TSymbol *symbol = pedigree.firstSelectedSymbol();
    if (!symbol)
        return;

    // The callback gets pointers into these locals, which are gone when the routine returns, so a
    // host that needs the texts for longer has to copy them.
    const QString number = PedNum;
    const QString firstName = symbol->FirstName();
    const QString lastName = symbol->LastName();
    // The dates travel as zero-terminated Windows-1252 bytes while the number and names are
    // UTF-16; the two kinds must not be exchanged, as the host reads each by its position in the
    // call.
    const QByteArray dateOfBirth = toWindows1252(symbol->DOB().AsString());
    const QByteArray dateOfDeath = toWindows1252(symbol->DOD().AsString());
    // The flag after the dates is false for both the unknown state and Alive, and true for any
    // other state.
    const eIndState state = symbol->IndState();
    int newId = 0;
    // The order and types of the arguments have to match TNewIndividualCallback. The id goes by
    // address and starts at 0, so a host that leaves it alone is treated as having made nobody.
    callback(&newId,
             utf16Text(number),
             utf16Text(firstName),
             utf16Text(lastName),
             dateOfBirth.constData(),
             dateOfDeath.constData(),
             state != IndStateUnknown && state != Alive,
             int(symbol->sex()),
             symbol->DadID(),
             symbol->MumID(),
             symbol->probandStatus() != noProband);
    // 0 is the id the host was handed: it made no individual.
    if (newId == 0)
        return;
    // The id is put on the symbol before the save, because the writer is given the symbol and the
    // set naming this one detail, not the id itself.
    symbol->setDBID(RezuzDB, QString::number(newId));
    pedigreeWriter().saveIndDetail(setSymInfo{siRezuzDB}, *symbol, pedigree);
}
