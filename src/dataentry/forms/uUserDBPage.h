#pragma once

#include <QList>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QWidget>

#include <memory>

class QDataWidgetMapper;
class QPushButton;
class QSqlTableModel;
class QTabWidget;
class TPedigreeDBSource;
class TUserDatabase;

namespace Ui {
class TUserDBPage;
}

/**
 * The individual data form's page "User DB info": one button per table of individuals in the
 * user database (up to eight) and, for the chosen table, one control per field bound to the
 * individual's row. The form tells the page whom it shows (showIndividual), posts at OK (post),
 * clears the panel at OK and Cancel (clearPanel) and closes it when the form closes (closeQuery).
 * The page posts by itself when another table is chosen and when the form's tab leaves it.
 */
class TUserDBPage : public QWidget
{
    Q_OBJECT

public:
    explicit TUserDBPage(QWidget *parent = nullptr);
    ~TUserDBPage() override;

    /** The user database used; by default the library's (userDatabase()). */
    void setUserDatabase(TUserDatabase *database) { fDatabase = database; }

    /**
     * The form's showing step: the individual's pedigree-database id (empty when it has none),
     * the family's database id and whether the family came from the pedigree database. Without
     * an id, or for a family not from the database, every button is hidden. The rows are the
     * family's: they are written only while the family's lock, which `source` (the window's, by
     * default the library's) keeps, is still this workstation's.
     */
    void showIndividual(const QString &accessionNo,
                        int pedigreeID,
                        bool fromDatabase,
                        TPedigreeDBSource *source = nullptr);
    /** Read only: every control, insert and delete refused, and post writes nothing. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return fReadOnly; }

    /** The buttons' tables (indexes in the database's table list); -1 for a hidden button. */
    int buttonTable(int button) const;
    QPushButton *button(int index) const;
    /** Chooses the table of button `index` (0..7): posts, colours the buttons, shows it. */
    void chooseTable(int index);
    /** The index in the table list of the table shown; -1 for none. */
    int currentTable() const { return fCurrentInfoSheetTag; }

    /**
     * Writes an unposted edit of the shown row; a new row only when something was typed into
     * it. False when the database refused it (the refusal has been reported), and when another
     * workstation has taken the family (the user has been told; the edit is dropped and the
     * page turns read only).
     */
    bool post();
    /** Leaves the page: the shown row is posted. */
    void leavePage();
    /** Drops unposted edits and every run-time control of the panel. */
    void clearPanel();
    /** The form closes: the table is let go. */
    void closeQuery();
    /** Asks, then deletes the shown row of the current table and clears the panel. */
    void deleteRecord();

    /** The panel the run-time controls sit on. */
    QWidget *panel() const;
    /** The model of the shown table; null when none is shown. */
    QSqlTableModel *model() const { return fModel; }
    /** The control bound to the field, null when there is none. */
    QWidget *fieldControl(const QString &fieldName) const;

    /**
     * The conversion keys of a number field (Ctrl+K stones.pounds to kilograms, Ctrl+M
     * feet.inches to metres): the converted text, or the text unchanged for other keys and for
     * text that is not "a" or "a.b" in whole numbers.
     */
    static QString convertedText(const QString &text, int key);
    /** A component name: characters outside letters, digits and "_" become "_". */
    static QString componentName(const QString &prefix, const QString &fieldName);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTable();
    void buildControls(const QSqlRecord &record);
    void primeInsert(int row, QSqlRecord &record);
    bool hasUserChanges() const;
    void reportRefusal();
    void colourButtons(int chosen);
    TUserDatabase *database() const;
    /** Whether the family's rows may still be written here; false once its lock is lost. */
    bool familyStillOurs();

    std::unique_ptr<Ui::TUserDBPage> fUi;
    TUserDatabase *fDatabase = nullptr;
    TPedigreeDBSource *fSource = nullptr;
    QList<QPushButton *> fButtons;
    QList<int> fButtonTables;
    QPointer<QTabWidget> fTabs;
    QSqlTableModel *fModel = nullptr;
    QDataWidgetMapper *fMapper = nullptr;
    QList<QWidget *> fControls;
    /** The values a new row was given before the user typed anything. */
    QSqlRecord fPrimed;
    QString fAccessionNo;
    int fPedigreeID = 0;
    bool fHasID = false;
    bool fReadOnly = false;
    bool fInserting = false;
    int fCurrentInfoSheetTag = -1;
};
