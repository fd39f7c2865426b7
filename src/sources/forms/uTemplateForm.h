#pragma once

#include "foundation/forms/uFormPlacement.h"
#include "sources/uTemplateChoice.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Ui {
class TTemplateForm;
}

/**
 * "Pedigree Number Form": the number of a new family, or a template family to copy, and whether
 * the family is taken with the questionnaire. OK with a template chosen closes with 6, without
 * one with 1; Cancel closes with 2. The form cannot be closed with an empty number box unless
 * it is being cancelled.
 */
class TTemplateForm : public QDialog
{
    Q_OBJECT
public:
    /** Centred on `parent` (the main form, when there is one). */
    explicit TTemplateForm(QWidget *parent = mainForm());
    ~TTemplateForm() override;

    /** The list: "Not selected", then `templates`; the number box and the questionnaire box. */
    void FormShow(const QStringList &templates);
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    /** FormShow, then the form modally through the presenter; its modal result. */
    int execute(const QStringList &templates);

    /** Closing refused while the number box is empty, unless the form is being cancelled. */
    void done(int result) override;
    /** Escape and the window's box cancel. */
    void reject() override;

    QLineEdit *NumberEB() const;
    QComboBox *TemplateCB() const;
    /** The box "Use questionnaire form" (its object name "QCheckBox"). */
    QCheckBox *questionnaireBox() const;

    bool cancelling = true;
    /** The number shown when the form opens, and the one given with OK. */
    QString PedNum;
    /** "Template_" and the name chosen; empty when none was. */
    QString templateName;
    bool useQ = false;

private:
    std::unique_ptr<Ui::TTemplateForm> fUi;
};

/** The number form the sources' forms put in place: a fresh form over the main form per call. */
class TWindowTemplateForm final : public ITemplateForm
{
public:
    TTemplateChoice choose(TPedigreeDBSource &database, const QString &pedNum) override;
};
