#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <memory>

class QShowEvent;

namespace Ui {
class TReportFormatForm;
}

/**
 * "Format report": the report's orientation, whether the statement or the brief description goes
 * under the title, and a width for each field of the statement. The caller sets the public
 * fields before showing; OK writes the choices back (modal result 1), Cancel leaves them as they
 * were (modal result 2). A width that is not a whole number is reported and the form stays open.
 */
class TReportFormatForm : public QDialog
{
    Q_OBJECT
public:
    explicit TReportFormatForm(const QStringList &fieldNames, QWidget *parent = nullptr);
    ~TReportFormatForm() override;

    bool isLandscape = false;
    bool showSQL = false;
    /** One width per field; a field past the end of the list shows the fallback width 95. */
    QVector<int> colWidths;

    /** Shows the fields with their widths and the two choices as the public fields give them. */
    void FormShow();
    /** The OK button: every width read, or the first bad one reported and focused. */
    void OKBtnClick();
    /** Whether the OK button took the choices. */
    bool applied() const { return fApplied; }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TReportFormatForm> fUi;
    QStringList fFieldNames;
    bool fApplied = false;
};
