/*
 * Collects dialog arguments into a request struct and hands it to the object returned by
 * presenter(), whose answer goes back to the caller unchanged. Both message and input requests get
 * a footer built from one file-local version value, read at the moment each request is built.
 * Setting that value therefore affects later dialogs, not requests already made. Button lists
 * arrive as ";"-separated text and are split here, with different rules for custom and radio
 * buttons.
 */
#include "uMessageDialog.h"

namespace {
// Unset until setMessageFooterVersion is called with a value; passing std::nullopt clears it
// again, and versionFooter() then returns an empty text.
std::optional<QString> gFooterVersion;
}

void setMessageFooterVersion(const std::optional<QString> &version)
{
    gFooterVersion = version;
}

std::optional<QString> messageFooterVersion()
{
    return gFooterVersion;
}

QString versionFooter()
{
    // Tests whether a version is set, not whether it has text: a set but empty version still gives
    // the sentence with nothing after the "v".
    if (!gFooterVersion)
        return QString();
    return QStringLiteral("You are running Lineacor v") + *gFooterVersion;
}

// "A;B" and "A;B;" both give A and B, since nothing is left to add after a final ";". An empty
// item between separators is kept: "A;;B" gives three entries, so the positions of later buttons
// do not shift.
QStringList splitCustomButtons(QString text)
{
    QStringList buttons;
    while (!text.isEmpty()) {
        const qsizetype at = text.indexOf(QLatin1Char(';'));
        if (at < 0) {
            buttons << text;
            break;
        }
        buttons << text.left(at);
        text.remove(0, at + 1);
    }
    return buttons;
}

// The loop ends at the first search that finds no ";", and the rest is dropped: "A;B" gives only
// A, while "A;B;" gives A and B.
QStringList splitRadioButtons(QString text)
{
    QStringList buttons;
    qsizetype at;
    while ((at = text.indexOf(QLatin1Char(';'))) >= 0) {
        buttons << text.left(at);
        text = text.mid(at + 1, 1000);
    }
    return buttons;
}

TMessageRequest buildMessageRequest(const QString &Title,
                                    const QString &Instruction,
                                    const QString &Content,
                                    TCommonButtons CommonButtons,
                                    int DefaultButton,
                                    int Icon,
                                    QObject *Owner,
                                    const QString &CustomButtons,
                                    const QString &RadioButtons,
                                    const QString &VerificationText,
                                    TTaskDialogOptions Options,
                                    const QString &Footer,
                                    int FooterIcon)
{
    TMessageRequest request;
    request.title = Title;
    request.instruction = Instruction;
    request.content = Content;
    request.commonButtons = CommonButtons;
    request.defaultButton = DefaultButton;
    request.icon = Icon;
    request.owner = Owner;
    request.customButtons = splitCustomButtons(CustomButtons);
    request.radioButtons = splitRadioButtons(RadioButtons);
    request.verificationText = VerificationText;
    request.options = Options;
    // An empty Footer cannot suppress the footer line while a version is set; any non-empty text
    // replaces the version line entirely.
    request.footer = Footer.isEmpty() ? versionFooter() : Footer;
    request.footerIcon = FooterIcon;
    return request;
}

int showMessageDialog(const QString &Title,
                      const QString &Instruction,
                      const QString &Content,
                      TCommonButtons CommonButtons,
                      int DefaultButton,
                      int Icon,
                      QObject *Owner,
                      const QString &CustomButtons,
                      const QString &RadioButtons,
                      const QString &VerificationText,
                      TTaskDialogOptions Options,
                      const QString &Footer,
                      int FooterIcon)
{
    return presenter().showMessage(buildMessageRequest(Title,
                                                       Instruction,
                                                       Content,
                                                       CommonButtons,
                                                       DefaultButton,
                                                       Icon,
                                                       Owner,
                                                       CustomButtons,
                                                       RadioButtons,
                                                       VerificationText,
                                                       Options,
                                                       Footer,
                                                       FooterIcon));
}

QString inputDialog(const QString &Title,
                    const QString &Instruction,
                    const QString &InitialText,
                    int MaxLength)
{
    // Cancel and an empty text confirmed with OK become the same result here; a caller that must
    // tell them apart needs inputDialogOrCancel.
    return inputDialogOrCancel(Title, Instruction, InitialText, MaxLength).value_or(QString());
}

std::optional<QString> inputDialogOrCancel(const QString &Title,
                                           const QString &Instruction,
                                           const QString &InitialText,
                                           int MaxLength)
{
    TInputRequest request;
    request.title = Title;
    request.instruction = Instruction;
    request.initialText = InitialText;
    // Input boxes take no footer argument, so the version line is the only footer they can get.
    request.footer = versionFooter();
    request.maxLength = MaxLength;
    return presenter().input(request);
}
