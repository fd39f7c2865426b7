#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QIdentityProxyModel;
class QLabel;
class QTableView;
class TBoundQueryModel;
class TDataConnection;
class TPedigree;
class TPedigreeDBSource;
class TPedigreeDataModule;
class TSymbol;
class TTestResultForm;

namespace Ui {
class TTestResultsPage;
}

/**
 * The individual data form's page "Test results": the individual's genetic test results read
 * straight from the pedigree database, added, edited and deleted at once, whatever the form's
 * OK or Cancel. When the page wrote anything, closing reads the individual's results again
 * into memory, so that the drawing shows them.
 */
class TTestResultsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TTestResultsPage(QWidget *parent = nullptr);
    ~TTestResultsPage() override;

    /**
     * The form's showing: the results of the individual (of the family, for the re-reading).
     * Without a `PedigreeDB` id every control is disabled and the note shown. Read only, the
     * results are listed and nothing is written. The results are read and re-read through
     * `source` (the window's); without one, or when it has no connection, through the data
     * module's pedigree connection. The results are written through the same source, whose
     * writer checks the family's lock: once another workstation has taken the family, nothing
     * is written and the page turns read only.
     */
    void
    showIndividual(TSymbol *symbol, TPedigree *pedigree, bool readOnly, TPedigreeDBSource *source);
    /** The form closes: the results are read again when the page wrote, then let go. */
    void closePage();

    /** "&Add result...": the result dialog, then a new row. */
    void addResult();
    /** "&Edit result..." and a double-click: the selected row through the result dialog. */
    void editResult();
    /** "&Delete result...": the selected row, at once and without a question. */
    void deleteResult();

    /** Whether a result was written since the showing. */
    bool wrote() const { return fWrote; }
    TBoundQueryModel *model() const { return fModel; }
    QTableView *grid() const;
    QLabel *note() const;

private:
    /** Writes what the dialog gave; `keptValue`, when given, is written in place of its value. */
    bool writeEntry(TTestResultForm &form,
                    int key,
                    const std::optional<QVariant> &keptValue = std::nullopt);
    /** Runs a write of the results with the source that writes the family's rows. */
    bool write(const std::function<bool(TPedigreeDBSource &)> &statement);
    void reopen();
    /** The one selected row, when the page may change it; -1 otherwise. */
    int rowToChange() const;
    TDataConnection *connection() const;
    TPedigreeDataModule *dataModule() const;

    std::unique_ptr<Ui::TTestResultsPage> fUi;
    TBoundQueryModel *fModel = nullptr;
    QIdentityProxyModel *fShown = nullptr;
    TPedigreeDBSource *fSource = nullptr;
    TSymbol *fSymbol = nullptr;
    TPedigree *fPedigree = nullptr;
    QString fIndividualID;
    bool fReadOnly = false;
    bool fWrote = false;
};
