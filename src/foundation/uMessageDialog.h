#pragma once

#include "uPresenter.h"

#include <QString>

#include <optional>

class QObject;

/**
 * Shows a message and returns the pressed button: mrOk 1, mrCancel 2, mrRetry 4,
 * mrYes 6, mrNo 7, mrClose 8, or 100, 101, ... for the custom buttons in order.
 * CustomButtons and RadioButtons are ";"-separated lists (see the splitting rules
 * in buildMessageRequest). An empty footer becomes the version line once the
 * settings object exists.
 */
int showMessageDialog(const QString &Title,
                      const QString &Instruction,
                      const QString &Content,
                      TCommonButtons CommonButtons = 0,
                      int DefaultButton = 0,
                      int Icon = tiBlank,
                      QObject *Owner = nullptr,
                      const QString &CustomButtons = QString(),
                      const QString &RadioButtons = QString(),
                      const QString &VerificationText = QString(),
                      TTaskDialogOptions Options = 0,
                      const QString &Footer = QString(),
                      int FooterIcon = tfiBlank);

/** The request showMessageDialog hands to the presenter. */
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
                                    int FooterIcon);

/**
 * Asks for one line of text; the edited text on OK, else an empty text. A box with a limit
 * takes no more than `MaxLength` characters (0: no limit).
 */
QString inputDialog(const QString &Title,
                    const QString &Instruction,
                    const QString &InitialText,
                    int MaxLength = 0);
/** As inputDialog, but tells Cancel (nothing) apart from an empty text given with OK. */
std::optional<QString> inputDialogOrCancel(const QString &Title,
                                           const QString &Instruction,
                                           const QString &InitialText,
                                           int MaxLength = 0);

/** Splits the custom buttons: every item, a last one without ";" included. */
QStringList splitCustomButtons(QString text);
/** Splits the radio buttons: only items followed by ";" count. */
QStringList splitRadioButtons(QString text);

// The footer names the program version once the settings object exists; the
// settings object announces itself here when it is made and when it goes.
void setMessageFooterVersion(const std::optional<QString> &version);
std::optional<QString> messageFooterVersion();
/** "You are running Lineacor v" + version, or an empty text before the settings object exists. */
QString versionFooter();
