/*
 * Lets the user edit the pass key and e-mail texts of a settings object in a modal dialog.
 * editEmailSettings copies the settings into the form's public texts, loadEdits carries those into
 * the edits, accept carries the edits back, and only an mrOk answer lets the texts reach the
 * settings. Between loading and OK the user's typing lives in the widgets alone.
 */
#include "foundation/forms/uEmailSettingsForm.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uPresenter.h"
#include "ui_uEmailSettingsForm.h"

#include <QShowEvent>

namespace {

constexpr int kHelpContext = 1890;


} // namespace

TEmailSettingsForm::TEmailSettingsForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TEmailSettingsForm>())
{
    fUi->setupUi(this);
    // The key shows while it is typed and is masked otherwise.
    fUi->PasskeyEB->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TEmailSettingsForm::accept);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TEmailSettingsForm::reject);
    connect(fUi->BitBtn1, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
}

TEmailSettingsForm::~TEmailSettingsForm() = default;

void TEmailSettingsForm::loadEdits()
{
    fUi->PasskeyEB->setText(FPassKey);
    fUi->EmailToEB->setText(FTargetName);
    fUi->ToAddressEB->setText(FTargetAddr);
    fUi->SenderEB->setText(FSenderName);
    fUi->SenderEmailEB->setText(FSenderAddr);
    fUi->SubjectEB->setText(FMsgSubject);
    // The one text with line breaks of its own: "a\r\nb" is edited as "a\nb", and accept turns it
    // back.
    fUi->ContentEB->setPlainText(crlfToLf(FMsgContent));
}

// A show by the program refills the edits from the texts, so typing given up by Cancel does not
// come back when the same form is shown again.
void TEmailSettingsForm::showEvent(QShowEvent *event)
{
    // Un-minimising shows the form again; that must not undo the user's typing.
    if (!event->spontaneous())
        loadEdits();
    QDialog::showEvent(event);
}

// All texts are taken before done ends the modal run, because the caller reads them straight after
// it. Nothing is trimmed or checked: an empty edit gives an empty text.
void TEmailSettingsForm::accept()
{
    FPassKey = fUi->PasskeyEB->text();
    FTargetName = fUi->EmailToEB->text();
    FTargetAddr = fUi->ToAddressEB->text();
    FSenderName = fUi->SenderEB->text();
    FSenderAddr = fUi->SenderEmailEB->text();
    FMsgSubject = fUi->SubjectEB->text();
    FMsgContent = lfToCrlf(fUi->ContentEB->toPlainText());
    done(mrOk);
}

void TEmailSettingsForm::reject()
{
    done(mrCancel);
}

bool editEmailSettings(TViewAttributes &settings)
{
    TEmailSettingsForm form(mainForm());
    form.FPassKey = settings.storedPassKey();
    form.FTargetName = settings.TargetName();
    form.FTargetAddr = settings.TargetAddr();
    form.FSenderName = settings.SenderName();
    form.FSenderAddr = settings.SenderAddr();
    form.FMsgSubject = settings.MsgSubject();
    form.FMsgContent = settings.MsgContent();
    // Filled before the presenter gets the form: accept reads the edits, so without a show
    // beforehand empty ones would overwrite the texts.
    form.loadEdits();
    if (presenter().execModal(form) != mrOk)
        return false;
    settings.setPassKey(form.FPassKey);
    settings.setTargetName(form.FTargetName);
    settings.setTargetAddr(form.FTargetAddr);
    settings.setSenderName(form.FSenderName);
    settings.setSenderAddr(form.FSenderAddr);
    settings.setMsgSubject(form.FMsgSubject);
    settings.setMsgContent(form.FMsgContent);
    return true;
}

// The answer of editEmailSettings is dropped, so the hook's caller can tell OK from Cancel only by
// what the settings then hold.
TViewAttributes::TEmailSettingsHook emailSettingsHook()
{
    return {[](TViewAttributes &settings) { editEmailSettings(settings); }};
}
