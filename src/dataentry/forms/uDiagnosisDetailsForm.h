#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QLineEdit;
class TManifestationStatuses;
class TRezuzDate;

namespace Ui {
class TDiagnosisDetailsForm;
}

/**
 * The details of one diagnosis: up to three entries of age, confirmation, date, source and
 * hospital, and a comment. The caller sets `ManifestationName` and `ManifestationStatus` (not
 * owned) before showing; OK writes the boxes back into that object, Cancel leaves it untouched.
 * Ages are age texts ("c45", "45-50", "2w"), dates partial dates ("10?/1987").
 */
class TDiagnosisDetailsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDiagnosisDetailsForm(QWidget *parent = nullptr);
    ~TDiagnosisDetailsForm() override;

    QString ManifestationName;
    TManifestationStatuses *ManifestationStatus = nullptr;

    /** Fills the boxes from `ManifestationStatus`; without one they stay as they are. */
    void FormShow();
    /**
     * Checks every age and date box and, when all read, writes them into `ManifestationStatus`.
     * A box that does not read is reported and focused, and nothing is written.
     */
    bool applyDetails();

    /** The OK button: the details are written and the form ends with OK, or it stays open. */
    void OKBtnClick();
    /** Whether the OK button wrote the details. */
    bool applied() const { return fApplied; }
    /** Cancel, Escape and the frame: nothing is written. */
    void reject() override;

private:
    struct TEntryBoxes
    {
        QLineEdit *age;
        QCheckBox *confirmed;
        QLineEdit *date;
        QLineEdit *source;
        QLineEdit *hospital;
    };

    const TRezuzDate *entryDate(int i) const;

    std::unique_ptr<Ui::TDiagnosisDetailsForm> fUi;
    std::array<TEntryBoxes, 3> fEntries;
    bool fApplied = false;
};

/**
 * Shows the details form modally for the diagnosis named, owned by `parent`. Returns the modal
 * result; the statuses are changed only when it is OK.
 */
int showDiagnosisDetails(const QString &manifestationName,
                         TManifestationStatuses &statuses,
                         QWidget *parent);
