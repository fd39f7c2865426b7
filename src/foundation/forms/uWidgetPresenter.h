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

/**
 * The date question of the presenter: the prompt (instruction, content and footer), a date box
 * in the request's date format, preset with the request's text (today when that is no date),
 * and OK and Cancel.
 */
class TDateInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TDateInputDialog(const TInputRequest &request, QWidget *parent = nullptr);

    /** The date as the box shows it: the answer, as a typed text would be. */
    QString textValue() const;
    class QDateEdit *dateBox() const { return fDate; }

private:
    class QDateEdit *fDate = nullptr;
};

/**
 * The width a window needs for its whole title on its title bar: the title in a bold face of
 * the window's font, with room for the bar's icon and buttons; at most the screen's width.
 */
int widthForTitle(const QWidget &window, const QString &title);
/**
 * The window a dialog of the presenter belongs to: the modal dialog open, else the active
 * window, else a shown window of the program, so that the dialog never opens behind them.
 */
QWidget *dialogParent();
/** Makes a window at least as wide as its title needs (widthForTitle). */
void widenForTitle(QWidget &window);

/** An input dialog made up for a request: its title, prompt, text, limit and width. */
void prepareInputDialog(class QInputDialog &dialog, const TInputRequest &request);

/** The presenter of the running program: real, modal Qt dialogs. */
class TWidgetPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override;
    std::optional<QString> input(const TInputRequest &request) override;
    QString chooseFile(const TFileRequest &request) override;
    QStringList chooseFiles(const TFileRequest &request) override;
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
