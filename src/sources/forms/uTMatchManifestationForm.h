#pragma once

#include "sources/forms/uImportMatchForm.h"

#include <QRandomGenerator>

#include <memory>

namespace Ui {
class TMatchManifestationForm;
}

/**
 * Matches the name of a diagnosis read from an imported file to a diagnosis of the pedigree
 * database, or makes a new diagnosis of it (with the imported code where its code system says);
 * either way the name is mapped to it from then on. The modal result is mrOk with the
 * diagnosis's name in outputValue; mrCancel when cancelled.
 */
class TMatchManifestationForm : public TImportMatchForm
{
    Q_OBJECT
    Q_PROPERTY(QString age MEMBER age)
    Q_PROPERTY(quint32 colourSeed READ colourSeed WRITE setColourSeed)
public:
    /** On the library's data module; hosts make it by its type name. */
    Q_INVOKABLE explicit TMatchManifestationForm(QWidget *parent = nullptr);
    /** On `module` (null: the library's), centred on `parent` (null: the main form). */
    explicit TMatchManifestationForm(TPedigreeDataModule *module, QWidget *parent = nullptr);
    ~TMatchManifestationForm() override;

    /**
     * The imported name and its code system above the list of diagnoses, the name again in the
     * new name's box. A list that cannot be read closes the form as a database error does.
     */
    void FormShow() override;
    /** Maps the name to the chosen diagnosis and closes with OK. */
    void MatchListBtnClick() override;
    /** After Yes to the question: maps the name to a new diagnosis and closes with OK. */
    void NewBtnClick() override;

    /**
     * New diagnoses take random dark colours; the generator starts from this seed (a random
     * one unless set), so a run can be repeated.
     */
    quint32 colourSeed() const { return fColourSeed; }
    void setColourSeed(quint32 seed);

    /** The age of the diagnosis in the imported file; kept for the caller. */
    QString age;

private:
    std::unique_ptr<Ui::TMatchManifestationForm> fUi;
    /** The ids and names of the grid's rows, in grid order. */
    std::vector<std::pair<int, QString>> fRows;
    quint32 fColourSeed;
    QRandomGenerator fColours;
};
