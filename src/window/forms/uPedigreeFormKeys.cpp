#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <exception>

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
    return modifiers
           & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

/** The text as the host reads it: UTF-16 ending in a zero. */
const char16_t *utf16Text(const QString &text)
{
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

void TPedigreeForm::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats its press and release; only the last release counts. Keys typed into
    // a text box (the in-place editor) are the box's, not commands.
    const auto *typingInto = qobject_cast<QLineEdit *>(focusWidget());
    if (event->isAutoRepeat() || (typingInto && typingInto->isVisible()))
        return;
    static const bool fromX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    FormKeyUp(tableKey(event->key(), event->nativeScanCode(), fromX11), event->modifiers());
}

int TPedigreeForm::tableKey(int key, quint32 nativeScanCode, bool fromX11)
{
    constexpr quint32 kFirstDigitCode = 10; // the "1" key; "9" is 18
    if (fromX11 && nativeScanCode >= kFirstDigitCode && nativeScanCode < kFirstDigitCode + 9)
        return Qt::Key_1 + int(nativeScanCode - kFirstDigitCode);
    return key;
}

void TPedigreeForm::FormKeyUp(int Key, Qt::KeyboardModifiers Shift)
{
    // A write that fails is told; it never leaves the key handler.
    bool acted = true;
    try {
        acted = applyKey(Key, tableModifiers(Shift));
    } catch (const std::exception &error) {
        tellChangeNotCompleted(error);
    }
    if (acted)
        DisplayBox()->update();
}

bool TPedigreeForm::applyKey(int Key, Qt::KeyboardModifiers Shift)
{
    TPedigreeObject &object = PedigreeObject();
    TPedigree &pedigree = object.Pedigree();
    const bool selection = pedigree.numSymbolsSelected() > 0;

    switch (Key) {
    case Qt::Key_Home:
        pedigree.clearSelections();
        pedigree.selectFirstSymbol();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Shift == kCtrl) {
            const bool across = Key == Qt::Key_Left || Key == Qt::Key_Right;
            scrollLine(across ? Qt::Horizontal : Qt::Vertical,
                       Key == Qt::Key_Left || Key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (Shift == kShiftCtrl && pedigree.numSelectedObjects() > 0) {
            object.shiftSymbols(arrowDirection(Key));
            return true;
        }
        // Any other state moves the selection to the neighbour that way; Shift adds it.
        if (!selection)
            return false;
        object.moveSelection(arrowDirection(Key), Shift.testFlag(Qt::ShiftModifier));
        repaintDrawing();
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
    case Qt::Key_7:
    case Qt::Key_8:
    case Qt::Key_9: {
        const int n = Key - Qt::Key_0;
        if (Shift == kCtrl) {
            pedigree.addNumToSymbol(n);
            return true;
        }
        if (quickEditOn()) {
            addQuickDisease(n, Shift);
            return true;
        }
        return false;
    }
    case Qt::Key_A:
        if (Shift == kCtrl) {
            object.selectAll();
            return true;
        }
        return false;
    case Qt::Key_B:
        // Quick edit: a brother, to the left with Shift.
        if (quickEditOn() && (Shift == kNone || Shift == Qt::ShiftModifier)) {
            if (Shift == kNone)
                AddBroRActionExecute();
            else
                AddBroLActionExecute();
            return true;
        }
        return false;
    case Qt::Key_C:
        if (Shift == kNone) {
            ::settings().setQuickDiseaseList();
            return true;
        }
        return false;
    case Qt::Key_D:
        if (quickEditOn()) {
            AddDauActionExecute(Shift);
            return true;
        }
        return false;
    case Qt::Key_E:
        if (Shift == kNone && selection) {
            pedigree.toggleLiveState();
            repaintDrawing();
        } else {
            symbolShouldBeSelected(QStringLiteral("Altering live status"));
        }
        return true;
    case Qt::Key_F:
        if (Shift == kShiftAlt) {
            object.changeSex(female);
            return true;
        }
        return false;
    case Qt::Key_H:
        if (quickEditOn()) {
            if (Shift.testFlag(Qt::ShiftModifier))
                ActionAddChildLExecute(Shift);
            else
                ActionAddChildRExecute(Shift);
            return true;
        }
        return false;
    case Qt::Key_I:
        if (Shift == kCtrl) {
            if (selection)
                DisplayBoxDblClick();
            else
                symbolShouldBeSelected(QStringLiteral("Edit individual details"));
            return true;
        }
        return false;
    case Qt::Key_L:
        if (quickEditOn()) {
            if (Shift.testFlag(Qt::ShiftModifier))
                ActionAddSiblingLExecute();
            else
                ActionAddSiblingRExecute();
            return true;
        }
        return false;
    case Qt::Key_M:
        if (Shift == kAlt) {
            showSidePanel(spManifestations);
            return true;
        }
        if (Shift == kShiftAlt) {
            object.changeSex(male);
            return true;
        }
        if (quickEditOn()) {
            MiscarriageActionExecute(Shift);
            return true;
        }
        return false;
    case Qt::Key_N:
        if (Shift == kCtrl) {
            object.SetNoIssue();
            return true;
        }
        if (Shift == kCtrlAlt) {
            newIndividualFromHost();
            return true;
        }
        return false;
    case Qt::Key_O:
        if (quickEditOn()) {
            AddSonActionExecute(Shift);
            return true;
        }
        return false;
    case Qt::Key_P:
        if (quickEditOn() && Shift == kNone) {
            quickEditParents();
            return true;
        }
        return false;
    case Qt::Key_Q:
        if (Shift == kNone) {
            object.updateQuickEdit();
            pedigree.selectFirstSymbol();
            return true;
        }
        return false;
    case Qt::Key_R:
        if (Shift == kAlt) {
            showSidePanel(spAddRelatives);
            return true;
        }
        if (!selection)
            return false;
        if (Shift == kCtrl) {
            object.setProbands(consultand);
            return true;
        }
        if (Shift == kShiftCtrl) {
            pedigree.clearProbands(true);
            object.setProbands(consultand);
            return true;
        }
        if (Shift == kCtrlAlt) {
            object.setProbands(proband);
            return true;
        }
        return false;
    case Qt::Key_S:
        if (Shift == kAlt) {
            showSidePanel(spSymbols);
            return true;
        }
        if (quickEditOn() && Shift == Qt::ShiftModifier) {
            AddSisLActionExecute();
            return true;
        }
        if (quickEditOn() && Shift == kNone) {
            AddSisRActionExecute();
            return true;
        }
        return false;
    case Qt::Key_T:
        if (quickEditOn()) {
            DizygoticTwinExecute();
            return true;
        }
        return false;
    case Qt::Key_U:
        if (Shift == kShiftAlt) {
            object.changeSex(sexUnknown);
            return true;
        }
        if (quickEditOn() && Shift == kNone) {
            ParentsUnknown();
            return true;
        }
        return false;
    case Qt::Key_F3:
        if (Shift == kNone) {
            RedrawPositionsActionExecute();
            return true;
        }
        return false;
    case Qt::Key_F5:
        togglePopups();
        return true;
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8: {
        if (!selection)
            return false;
        int page = -1;
        if (Key == Qt::Key_F6)
            page = Shift == kNone ? 0 : Shift == Qt::ShiftModifier ? 6 : -1;
        else if (Key == Qt::Key_F7)
            page = Shift == kNone ? 1 : Shift == kCtrl ? 4 : Shift == Qt::ShiftModifier ? 5 : -1;
        else
            page = Shift == kCtrl ? 8 : 2;
        if (page < 0)
            return false;
        object.EditSymbolDetails(page);
        setManifestationsPanel();
        // The user-table fields may have changed on the form; the marker page leaves them.
        if (::settings().showUserFields() && page != 6)
            ::settings().getUserData(object.Pedigree().DBPedigreeID(), object.Pedigree());
        return true;
    }
    case Qt::Key_Delete:
        // Annotations go at once; individuals only after the user agreed.
        object.DeleteKeyPressed();
        if (pedigree.numSymbolsSelected() > 0
            && showMessageDialog(QStringLiteral("Deleting symbols"),
                                 QStringLiteral("Do you want to delete the selected symbols?"),
                                 QString(),
                                 cbYes | cbNo,
                                 0,
                                 tiQuestion)
                   == mrYes)
            DeleteSymbolClick();
        return true;
    case Qt::Key_Z:
        if (Shift == kCtrl) {
            UndoActionExecute();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TPedigreeForm::addQuickDisease(int n, Qt::KeyboardModifiers Shift)
{
    if (PedigreeObject().Pedigree().numSymbolsSelected() == 0) {
        symbolShouldBeSelected(QStringLiteral("Adding a diagnosis"));
        return;
    }
    // Quick diseases follow the panel's items; with Shift the disease's colour is edited.
    constexpr int kFirstQuickDisease = 1001;
    diagnosisItem(kFirstQuickDisease + n, Shift);
}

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

    const QString number = PedNum;
    const QString firstName = symbol->FirstName();
    const QString lastName = symbol->LastName();
    const QByteArray dateOfBirth = toWindows1252(symbol->DOB().AsString());
    const QByteArray dateOfDeath = toWindows1252(symbol->DOD().AsString());
    const eIndState state = symbol->IndState();
    int newId = 0;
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
    symbol->setDBID(RezuzDB, QString::number(newId));
    pedigreeWriter().saveIndDetail(setSymInfo{siRezuzDB}, *symbol, pedigree);
}
