#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QTableView;
class TBoundQueryModel;
class TDataConnection;
class TTestKindDelegate;

namespace Ui {
class TTestAdministrationForm;
}

/**
 * The list of genetic tests of the pedigree database ("Test descriptions and types"): each
 * test's kind chosen from the test kinds in place, its description changed by a double-click,
 * tests added and, while no individual has a result of it, deleted with Ctrl+Delete. Users
 * with permission 4, and users who may only read, see the list and change nothing.
 */
class TTestAdministrationForm : public QDialog
{
    Q_OBJECT
public:
    /** Over the open library's source's connection (libraryDBSource()), else the data module's. */
    Q_INVOKABLE explicit TTestAdministrationForm(QWidget *parent = nullptr);
    /** Over the connection given (not owned). */
    TTestAdministrationForm(TDataConnection &connection, QWidget *parent);
    ~TTestAdministrationForm() override;

    /** A test name to add at once when the form shows; cleared once added. */
    QString NewTestID;

    /**
     * Shows the form through the presenter; its modal result. When the tables cannot be read
     * the user is told and the form is not shown (Cancel).
     */
    Q_INVOKABLE int execute();

    /** "&Add...": the name (NewTestID when given) and a description, then a new test. */
    void addTest();
    /** The description of the row's test, asked again; Cancel keeps it. */
    void editDescription(int row);
    /** Ctrl+Delete: the row's test, after a question, unless individuals have its results. */
    void deleteTest(int row);

    bool isReadOnly() const { return fReadOnly; }
    TBoundQueryModel *model() const { return fModel; }
    QTableView *grid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    bool FormShow();
    void reopenAt(int testID);

    std::unique_ptr<Ui::TTestAdministrationForm> fUi;
    TDataConnection *fConnection = nullptr;
    TBoundQueryModel *fModel = nullptr;
    TTestKindDelegate *fKinds = nullptr;
    bool fReadOnly = false;
};
