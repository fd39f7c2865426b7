#pragma once

#include <QDialog>

class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TBoundQueryModel;
class TPedigreeDataModule;

/**
 * "Sources of information about individuals": the table `InformationSources` of the pedigree
 * database in a grid edited in place, with a navigator that adds a row under a new key, deletes
 * the current row and reads the table again. The dataset opens as the form is made (a failure
 * is reported) and closes with it.
 */
class TInformationSourcesForm : public QDialog
{
    Q_OBJECT

public:
    /** `module` is the data module whose pedigree database holds the table (may be null). */
    explicit TInformationSourcesForm(TPedigreeDataModule *module, QWidget *parent = nullptr);
    ~TInformationSourcesForm() override;

    /** Adds a row with a key no row holds yet; its id, or -1 after the error report. */
    int addSource();
    /** Deletes the current row; false when none is current or the statement failed (told). */
    bool deleteCurrent();
    /** Reads the table again. */
    bool refresh();

    TBoundQueryModel *model() const { return fModel; }
    QTableView *grid() const { return fGrid; }

private:
    bool openSources();

    TPedigreeDataModule *fModule = nullptr;
    TBoundQueryModel *fModel = nullptr;
    QSortFilterProxyModel *fSorted = nullptr;
    QTableView *fGrid = nullptr;
};

/** The administration's "Edit information sources": the form over the library's data module. */
void editInformationSources(QWidget *owner);
