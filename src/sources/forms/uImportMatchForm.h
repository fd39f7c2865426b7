#pragma once

#include "database/uImportMatch.h"
#include "sources/uFHXMLConversions.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TPedigreeDataModule;

/**
 * What the two forms that match an imported name share: the imported values, the grid of the
 * reference list with its "Match item in list" button (enabled once a row is chosen), the new
 * name's box with its "Create" button (enabled while the box holds a name), the question before
 * a new row, and the way a database error ends the form.
 *
 * A database error closes the form with its cancel result and is kept; the caller throws it
 * again with rethrowError once the form is closed, so that it never unwinds through Qt's event
 * loop.
 */
class TImportMatchForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString codeSystemName MEMBER codeSystemName)
    Q_PROPERTY(QString outputValue MEMBER outputValue)
    Q_PROPERTY(QString errorString READ errorString)
public:
    ~TImportMatchForm() override;

    /**
     * FormShow, then the form modally through the presenter; its modal result. A list that
     * cannot be read ends the form as a database error does, without showing it.
     */
    Q_INVOKABLE int execute();
    /** Fills the form from the imported values and the reference list. */
    virtual void FormShow() = 0;

    /** Throws the database error that closed the form; nothing when none did. */
    void rethrowError() const;
    /** The text of that error; empty when none. */
    QString errorString() const { return fErrorString; }

    /**
     * Closed by Cancel, Escape or the window's box: the form's own cancel result, never Qt's 0,
     * which would read as a row's id.
     */
    void reject() override;

    /** The imported values, set by the caller before showing. */
    QString code;
    QString displayName;
    QString codeSystemName;
    /** The name of the row matched or made. */
    QString outputValue;
    /** The texts the match cut to their columns (importmatch::TMatched). */
    QStringList textsCut;

protected:
    /** `module` null: the open library's data module. */
    TImportMatchForm(TPedigreeDataModule *module, int cancelResult, QWidget *parent);

    /** Connects the grid and the buttons, once the derived form's widgets exist. */
    void bindControls(QTableWidget *grid,
                      QPushButton *matchButton,
                      QLineEdit *newEdit,
                      QPushButton *newButton,
                      QPushButton *cancelButton);
    /** Fills the grid (row by row, each cell's text) and resets the buttons and the new name. */
    void fillGrid(const QStringList &headers, const std::vector<QStringList> &rows);
    /** The grid row chosen; -1 when none. */
    int chosenRow() const;
    /** The new name as it will be asked for: the box's text without surrounding blanks. */
    QString newName() const;
    /** The question before a new row: Yes answers true. */
    bool reallyCreate(const QString &title, const QString &question) const;
    /**
     * Runs the writes of a button; a database error (or any other) closes the form with the
     * cancel result and is kept for rethrowError.
     */
    void guarded(const std::function<void()> &writes);
    /** Keeps the error and closes the form with the cancel result. */
    void closeWithError(std::exception_ptr error, const QString &text);
    /** Takes the name of the row matched or made, and the texts the match cut. */
    void took(const importmatch::TMatched &matched);

    TPedigreeDataModule *module() const { return fModule; }

    virtual void MatchListBtnClick() = 0;
    virtual void NewBtnClick() = 0;

private:
    void selectionChanged();

    TPedigreeDataModule *fModule;
    int fCancelResult;
    QTableWidget *fGrid = nullptr;
    QPushButton *fMatchButton = nullptr;
    QLineEdit *fNewEdit = nullptr;
    QPushButton *fNewButton = nullptr;
    std::exception_ptr fError;
    QString fErrorString;
};

/**
 * The match forms the sources' forms put in place for the family-history import: a fresh form
 * over the main form per imported name; a database error that closed it is thrown again once
 * it is gone.
 */
class TWindowImportMatchForms final : public IImportMatchForms
{
public:
    int matchEthnicity(TPedigreeDataModule &module,
                       const QString &code,
                       const QString &codeSystemName,
                       const QString &displayName,
                       QStringList &textsCut) override;
    std::optional<QString> matchDiagnosis(TPedigreeDataModule &module,
                                          const QString &code,
                                          const QString &codeSystemName,
                                          const QString &displayName,
                                          const QString &age,
                                          QStringList &textsCut) override;
};
