#pragma once

#include "foundation/uPresenter.h"

#include <QDialog>

#include <functional>

class QAbstractButton;

/** The message dialog itself: a task dialog built from a request. */
class TTaskDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TTaskDialog(const TMessageRequest &request, QWidget *parent = nullptr);

    /** The button that answers a code (mrOk ... or 100 + n), or null. */
    QAbstractButton *buttonFor(int code) const;
    bool verificationChecked() const;
    int checkedRadioButton() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void addButton(QAbstractButton *button, int code);

    QHash<int, QAbstractButton *> fButtons;
    class QCheckBox *fVerification = nullptr;
    class QButtonGroup *fRadios = nullptr;
};

/** The presenter of the running program: real, modal Qt dialogs. */
class TWidgetPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override;
    std::optional<QString> input(const TInputRequest &request) override;
    QString chooseFile(const TFileRequest &request) override;
    void showText(const TTextRequest &request) override;
    int execModal(QDialog &dialog) override;
};

/**
 * The window the widget presenter's `showText` shows a text in (`show`); without one in place
 * (`TScopedInstance<TTextWindow>`), its own plain one. The library puts its text-results window
 * in place while it is open (the launcher keeps the plain one).
 */
struct TTextWindow
{
    std::function<void(const TTextRequest &)> show;
};

/** Installs the widget presenter for the whole process (programs call this once). */
void installWidgetPresenter();
