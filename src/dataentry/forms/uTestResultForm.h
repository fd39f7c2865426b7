#pragma once

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>

class TDataConnection;

namespace Ui {
class TTestResultForm;
}

/**
 * One genetic test result of an individual, added or edited: the test from the list of tests,
 * its date, when the result came, and the outcome (yes/no for kinds 1, 3 and 4, a number for
 * any other) with a description. The caller fills the public fields, calls `execute` and, on
 * OK, reads them back; the form itself writes nothing.
 */
class TTestResultForm : public QDialog
{
    Q_OBJECT
public:
    /** Reads the tests and test kinds from the connection (not owned) at each showing. */
    explicit TTestResultForm(TDataConnection &connection, QWidget *parent = nullptr);
    ~TTestResultForm() override;

    int testID = 0;
    /**
     * The result as text: a number in the workstation's form, or empty for none. OK makes a
     * yes/no test's "1" or "0" when it is added or its tick was changed; an edited value whose
     * tick was left as shown stays as given.
     */
    QString Value;
    QString Desc;
    QDateTime TestDate;
    /** When the result came; invalid when none has (the received box is not ticked). */
    QDateTime DateReceived;
    bool isBoolResult = false;
    bool NewRecord = false;

    /** Shows the form through the presenter; its modal result. */
    int execute();

    /** Whether the tests of that kind have a yes/no outcome. */
    static bool isYesNoKind(int kind) { return kind == 1 || kind == 3 || kind == 4; }
    /**
     * The received date stored for a ticked box: the picker's date, raised to the test date when
     * it is earlier (a result never comes before its test).
     */
    static QDate receivedDate(const QDate &picked, const QDate &testDate);
    /**
     * Whether a stored received date shows as ticked: a date given (`isTestDate`), as the
     * drawing and the report read a result as received.
     */
    static bool showsReceived(const QDateTime &received);
    /** Whether a value shows "Outcome +ve" ticked: exactly 1, or the word "+ve". */
    static bool showsPositive(const QString &value);

protected:
    /** OK: the entries are checked; a refusal is told and the form stays open. */
    void OKBtnClick();

private:
    void FormShow();
    void testChosen();
    void applyKindLayout();
    int currentKind() const;
    QString kindDescription(int kind) const;

    std::unique_ptr<Ui::TTestResultForm> fUi;
    TDataConnection &fConnection;
    /** The description of each test kind, by its TestKindID. */
    QHash<int, QString> fKindDescriptions;
    /** What editing showed, to tell what the user left as it was. */
    struct TShown
    {
        QDate testDay;
        bool received = false;
        QDate receivedDay;
        QString description;
    } fShown;
    bool fShownPositive = false;
};
