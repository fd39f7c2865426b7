// The external disease list as the user object defines and loads it, its two definition dialogs,
// the information-sources editor and the quick-disease list, over a new installation's SQLite
// databases.

#include "TSQLiteSource.h"
#include "admin/forms/uExcelDiseaseListForm.h"
#include "admin/forms/uExtDiseaseListForm.h"
#include "admin/forms/uInformationSourcesForm.h"
#include "admin/forms/uQDiseasesForm.h"
#include "database/forms/uConnectionStringForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uExtDiseaseListSource.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <functional>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Reads the first field in record order, so a comparison with its result checks the sorting as
// well as the content.
QStringList listNames(const TExtDiseaseList &list)
{
    QStringList names;
    for (int record = 0; record < list.recordCount(); ++record)
        names << list.value(record, 0).toString();
    return names;
}

// The user object with its folders in the test's folder, the global settings file there, the
// data module's list reached through the store, and a list table in the pedigree database.
class ExtDiseaseLists : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        // A fatal failure here leaves SetUp at once; the paths below would mean nothing without
        // the folder.
        ASSERT_TRUE(fCommon.isValid());
        UserDetails().Create(fCommon.path(), true, QString());
        // The three settings files lie in the test's own folder, so the real settings stay
        // untouched. They come before the view attributes, which are given a pointer to them.
        fFiles = std::make_unique<TSettingsFiles>(fCommon.filePath(S("user.ini")),
                                                  fCommon.filePath(S("second.ini")),
                                                  fCommon.filePath(S("global.ini")));
        fAttributes = std::make_unique<TViewAttributes>(fFiles.get());
        fAttributesInPlace.emplace(*fAttributes);
        // The store stands for the data module's list, so what the user object defines or loads
        // can be read back through list().
        fStore = extDiseaseListStore(*fModule);
        fStoreInPlace.emplace(fStore);
        exec(S("CREATE TABLE ClinicDiseases (DiseaseName VARCHAR(80), Icd VARCHAR(10))"));
        // Inserted in the reverse of alphabetical order, so that a sorted list can be told from
        // one in table order. The second row has no code, to follow a null through the list and
        // its file.
        exec(S("INSERT INTO ClinicDiseases VALUES ('Wilson''s disease', 'E83.0')"));
        exec(S("INSERT INTO ClinicDiseases VALUES ('Alport syndrome', NULL)"));
        // The connection names the SQLite file of the pedigree database in the form of a Jet
        // string. It carries a password so that tests can check where that is hidden and where it
        // must be kept.
        fDefinition.connectionString = jet(fModule->PedigreeDBConnection.database().databaseName())
                                       + S(";User ID=admin;Password=hush");
        fDefinition.table = S("ClinicDiseases");
        fDefinition.nameField = S("DiseaseName");
        fDefinition.icd10Field = S("Icd");
        // The tests count messages from zero, so whatever the set-up raised is dropped.
        ui().reset();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: what is put in place goes before the object it
        // refers to, and the attributes go before the settings files they point at.
        fStoreInPlace.reset();
        fAttributesInPlace.reset();
        fAttributes.reset();
        fFiles.reset();
        // The user object is shared by the whole program and is not owned by the fixture. A fresh
        // one keeps this test's folder and settings from reaching the next.
        UserDetails() = TUserDetails();
        TSQLiteSourceTest::TearDown();
    }
    TExtDiseaseList &list() { return fModule->extDiseaseListCDS; }
    // The file written when a list is defined and read at a later start. Whether it exists decides
    // if a list is available.
    QString listFile() const { return fCommon.filePath(S("extDiseaseList.xml")); }
    TMemIniFile &global() { return fFiles->globalSettings(); }

    // Declared ahead of the other members and so destroyed after them: the folder is removed when
    // nothing that uses its files is left.
    QTemporaryDir fCommon;
    std::unique_ptr<TSettingsFiles> fFiles;
    std::unique_ptr<TViewAttributes> fAttributes;
    std::optional<TScopedInstance<TViewAttributes>> fAttributesInPlace;
    TExtDiseaseListStore fStore;
    std::optional<TScopedInstance<TExtDiseaseListStore>> fStoreInPlace;
    TExtDiseaseListDefinition fDefinition;
};

TEST_F(ExtDiseaseLists, aDefinitionIsStoredWrittenToItsFileAndReadAgainAtTheNextStart)
{
    UserDetails().defineExtDiseaseList(fDefinition);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(UserDetails().ExtDiseaseListAvailable());
    // Alport comes first although it was inserted last: the list is sorted by name.
    EXPECT_EQ(listNames(list()), QStringList({S("Alport syndrome"), S("Wilson's disease")}));
    // The fields bear the list's own names and not those of the source columns, DiseaseName and
    // Icd. Code that reads the list need not know the source.
    EXPECT_EQ(list().fieldNames(), QStringList({S("Name"), S("ICD10")}));
    // The settings reach the global file on disk (UTF-16).
    TMemIniFile stored(global().FileName());
    // A second object on the same file reads what is on disk; asking global() would only show what
    // it holds in memory.
    const QString section = S("Ext Disease List");
    EXPECT_TRUE(stored.ReadBool(section, S("IsAvailable"), false));
    EXPECT_EQ(stored.ReadString(section, S("Connection string"), QString()),
              fDefinition.connectionString);
    EXPECT_EQ(stored.ReadString(section, S("Table"), QString()), S("ClinicDiseases"));
    EXPECT_EQ(stored.ReadString(section, S("Field"), QString()), S("DiseaseName"));

    // The next start: a fresh user object reads the settings and the list from the file only.
    list().clear();
    exec(S("DROP TABLE ClinicDiseases"));
    UserDetails() = TUserDetails();
    UserDetails().Create(fCommon.path(), true, QString());
    UserDetails().readIni();
    EXPECT_EQ(UserDetails().EDLTableName(), S("ClinicDiseases"));
    EXPECT_EQ(listNames(list()), QStringList({S("Alport syndrome"), S("Wilson's disease")}));
    // Record 0 is Alport, whose code was NULL in the source. It comes back from the file as null
    // and not as empty text.
    EXPECT_TRUE(list().value(0, 1).isNull());
}

TEST_F(ExtDiseaseLists, aFailedSourceKeepsTheEarlierListFile)
{
    UserDetails().defineExtDiseaseList(fDefinition);
    ASSERT_EQ(list().recordCount(), 2);
    TExtDiseaseListDefinition broken = fDefinition;
    // The connection and the table are good and just the column is wrong, so the failure comes
    // while the source is read and not while it is opened.
    broken.nameField = S("NoSuchColumn");
    ui().answerMessage(mrCancel);
    UserDetails().defineExtDiseaseList(broken);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, S("Opening ExtDiseaseListCDS"));
    EXPECT_TRUE(ui().messages[0].content.contains(S("NoSuchColumn")));
    // The earlier list, read again from its file.
    EXPECT_EQ(listNames(list()), QStringList({S("Alport syndrome"), S("Wilson's disease")}));
}

TEST_F(ExtDiseaseLists, withoutItsFileNoListIsLoadedWhateverTheSettingSays)
{
    // The setting is written by hand and no list is defined, so the list file does not exist.
    ASSERT_TRUE(global().WriteBool(S("Ext Disease List"), S("IsAvailable"), true));
    UserDetails().readIni();
    // The two answers differ on purpose: one repeats what the settings say, the other also needs a
    // list that was loaded. A missing file is treated as having no list and raises no message.
    EXPECT_TRUE(UserDetails().extDiseaseListSetting());
    EXPECT_FALSE(UserDetails().ExtDiseaseListAvailable());
    EXPECT_EQ(list().fieldCount(), 0);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(ExtDiseaseLists, theDiagnosticsShowTheFourSettingsWithoutThePassword)
{
    const QString section = S("Ext Disease List");
    // Written straight into the settings, without defining a list. The texts are then there to be
    // shown while the list itself is not available.
    ASSERT_TRUE(
        global().WriteString(section, S("Connection string"), fDefinition.connectionString));
    ASSERT_TRUE(global().WriteString(section, S("Table"), S("ClinicDiseases")));
    ASSERT_TRUE(global().WriteString(section, S("Field"), S("DiseaseName")));
    ui().answerMessage(mrOk);
    // The argument asks for the message with the settings; the plain readIni() of the other tests
    // shows none.
    UserDetails().readIni(true);
    ASSERT_EQ(ui().messages.size(), 1u);
    const TMessageRequest &shown = ui().messages[0];
    EXPECT_EQ(shown.title, S("ExternalDiseaseList"));
    EXPECT_EQ(shown.instruction, S("Not available"));
    EXPECT_FALSE(shown.content.contains(S("hush"))) << shown.content.toStdString();
    // The password is replaced and not cut out, so the reader can still tell that the connection
    // has one.
    EXPECT_TRUE(shown.content.contains(S("Password=***"))) << shown.content.toStdString();
    EXPECT_TRUE(shown.content.endsWith(S("\nClinicDiseases\nDiseaseName")))
        << shown.content.toStdString();
}

// ---- The database list dialog ----

TEST_F(ExtDiseaseLists, theDatabaseDialogListsTablesAndColumnsAndHidesThePassword)
{
    TExtDiseaseListForm form;
    form.description.connectionString = fDefinition.connectionString;
    // Given in lower case, yet the combo below shows the table's own spelling: the stored name is
    // matched whatever its case.
    form.description.table = S("clinicdiseases");
    form.description.nameField = S("DiseaseName");
    // Fills the controls from the description, which therefore has to be set beforehand.
    form.prepare();
    EXPECT_FALSE(form.ConnectionMemo->toPlainText().contains(S("hush")));
    EXPECT_TRUE(form.ConnectionMemo->isReadOnly());
    EXPECT_EQ(form.TablesCombo->currentText(), S("ClinicDiseases"));
    EXPECT_EQ(form.Columns->DiseaseFieldCombo->currentText(), S("DiseaseName"));
    EXPECT_EQ(form.Columns->ICD10Combo->currentText(), QString());
    // At least 1, because entry 0 is the blank one that means no column. The combo starts on it as
    // the description names no ICD-10 field.
    EXPECT_GE(form.Columns->ICD10Combo->findText(S("Icd")), 1);
    EXPECT_TRUE(form.UpdateBtn->isEnabled());

    // "Update" waits for a disease field; it then gives the description back with result 4.
    form.Columns->DiseaseFieldCombo->setCurrentIndex(0);
    EXPECT_FALSE(form.UpdateBtn->isEnabled());
    form.Columns->DiseaseFieldCombo->setCurrentText(S("DiseaseName"));
    form.Columns->ICD10Combo->setCurrentText(S("Icd"));
    form.Columns->OtherSysEdit->setText(S("Orpha"));
    EXPECT_TRUE(form.UpdateBtn->isEnabled());
    form.UpdateBtn->click();
    EXPECT_EQ(form.result(), 4);
    EXPECT_EQ(form.description.table, S("ClinicDiseases"));
    EXPECT_EQ(form.description.icd10Field, S("Icd"));
    EXPECT_EQ(form.description.otherSysName, S("Orpha"));
    // The memo shows the string with the password hidden, but the description must give back the
    // full one, or the list could not be opened with it.
    EXPECT_EQ(form.description.connectionString, fDefinition.connectionString);
}

TEST_F(ExtDiseaseLists, aConnectionThatCannotOpenLeavesTheListsEmptyWithoutAMessage)
{
    TExtDiseaseListForm form;
    // The folder in the path does not exist, so the connection cannot open.
    form.description.connectionString = jet(fCommon.filePath(S("missing/none.mdb")));
    form.description.table = S("ClinicDiseases");
    form.prepare();
    EXPECT_EQ(form.TablesCombo->count(), 0);
    // At most the blank entry may be there; no column can have been read.
    EXPECT_LE(form.Columns->DiseaseFieldCombo->count(), 1);
    EXPECT_FALSE(form.UpdateBtn->isEnabled());
    EXPECT_TRUE(ui().messages.empty());

    // "Edit connection": the data-link dialog's string fills the lists; Cancel keeps it.
    const QString good = jet(fModule->PedigreeDBConnection.database().databaseName());
    // An answer may be a function, which gets the dialog before the result is returned. Here it
    // sets the string as a user would; the cast holds because editConnection() runs this kind of
    // dialog.
    ui().answerModal([&good](QDialog &dialog) {
        static_cast<TConnectionStringForm &>(dialog).setConnectionString(good);
        return int(mrOk);
    });
    form.editConnection();
    EXPECT_EQ(form.description.connectionString, good);
    EXPECT_GE(form.TablesCombo->findText(S("ClinicDiseases")), 0);
    ui().answerModal(mrCancel);
    form.editConnection();
    EXPECT_EQ(form.description.connectionString, good);
}

TEST_F(ExtDiseaseLists, theDatabaseActionDefinesTheListOnOkOrUpdateOnly)
{
    // Cancel goes first, while no list file exists. After the case with 4 the file is there, and
    // its absence could no longer prove anything.
    for (const int answer : {int(mrCancel), 4}) {
        SCOPED_TRACE(answer);
        ui().reset();
        ui().answerModal([this, answer](QDialog &dialog) {
            auto &form = static_cast<TExtDiseaseListForm &>(dialog);
            form.description.connectionString = fDefinition.connectionString;
            form.prepare();
            // The table has to be set before the disease field, whose combo offers the columns of
            // that table.
            form.TablesCombo->setCurrentText(S("ClinicDiseases"));
            form.tableChosen();
            form.Columns->DiseaseFieldCombo->setCurrentText(S("DiseaseName"));
            // The click carries the choices over into the description. In the Cancel case the same
            // controls are filled in, so it is the dialog's result alone that keeps the list from
            // being defined.
            if (answer == 4)
                form.UpdateBtn->click();
            return answer;
        });
        getDatabaseDiseaseList(nullptr);
        EXPECT_EQ(ui().modals, std::vector<QString>{S("TExtDiseaseListForm")});
        EXPECT_EQ(QFile::exists(listFile()), answer == 4);
    }
    EXPECT_EQ(UserDetails().EDLFieldName(), S("DiseaseName"));
    EXPECT_EQ(list().recordCount(), 2);
}

// ---- The spreadsheet list dialog ----

TEST_F(ExtDiseaseLists, theSpreadsheetDialogRefusesOtherFileKinds)
{
    TExcelDiseaseListForm form;
    ui().answerMessage(mrOk);
    // No such file is made; the ending of its name is enough for the refusal.
    EXPECT_FALSE(form.openFile(fCommon.filePath(S("list.txt"))));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, S("Cannot import from this file type."));
    EXPECT_FALSE(form.OKBtn->isEnabled());
}

TEST_F(ExtDiseaseLists, aCsvListIsKeptInTextFormAndReadThroughItsFolder)
{
    const QString csv = fCommon.filePath(S("Clinic diseases.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lower-case name tests the sorting: by character code "Wilson's" would come before
    // "alport", while the list below has them the other way round. The last line ends in a comma,
    // which leaves its code empty.
    file.write("Disease,ICD\r\nWilson's disease,E83.0\r\nalport syndrome,\r\n");
    file.close();
    {
        // The form is gone before the list is defined, so the definition has to hold all that is
        // needed to read the file again.
        TExcelDiseaseListForm form;
        ASSERT_TRUE(form.openFile(csv));
        EXPECT_TRUE(ui().messages.empty()); // no header question for a CSV file
        EXPECT_EQ(form.FileNameEdit->text(), csv);
        EXPECT_FALSE(form.OKBtn->isEnabled()); // no disease field chosen yet
        form.Columns->DiseaseFieldCombo->setCurrentText(S("Disease"));
        form.Columns->ICD10Combo->setCurrentText(S("ICD"));
        EXPECT_TRUE(form.OKBtn->isEnabled());
        form.OKBtn->click();
        EXPECT_EQ(form.description.connectionString, extdiseaselist::csvConnectionString(csv));
        // For a text file the folder plays the part of the database and the file that of a table,
        // so the table is the file's name with its ending.
        EXPECT_EQ(form.description.table, S("Clinic diseases.csv"));
        fDefinition = form.description;
    }
    UserDetails().defineExtDiseaseList(fDefinition);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(listNames(list()), QStringList({S("alport syndrome"), S("Wilson's disease")}));
    EXPECT_EQ(list().fieldNames(), QStringList({S("Name"), S("ICD10")}));
}

TEST_F(ExtDiseaseLists, anXlsxListIsReadFromTheChosenWorksheetUnderItsHeaderRow)
{
    const QString path = fCommon.filePath(S("clinic.xlsx"));
    {
        // The workbook owns its worksheets, and workbook_close() both writes the file and frees
        // them all. None of these pointers may be used after it.
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        // The unwanted sheet comes first, so code that just took the first worksheet would fail
        // here.
        worksheet_write_string(workbook_add_worksheet(book, "Notes"), 0, 0, "not a list", nullptr);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Diseases");
        const char *const rows[][2] = {{"Disease", "OMIM"},
                                       {"Lynch syndrome", "120435"},
                                       {"Cowden's syndrome", "158350"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                worksheet_write_string(sheet, row, column, rows[row][column], nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    {
        TExcelDiseaseListForm form;
        QStringList offered;
        // Takes the place of the question for a worksheet and notes what was offered, which is
        // expected in workbook order.
        form.setSheetChooser([&offered](QWidget *, const QStringList &sheets) {
            offered = sheets;
            return std::optional<QString>(S("Diseases"));
        });
        // With Yes the first row supplies the column names. "Disease" and "OMIM" are chosen by
        // those names below.
        ui().answerMessage(mrYes); // a header row
        ASSERT_TRUE(form.openFile(path));
        EXPECT_EQ(offered, QStringList({S("Notes"), S("Diseases")}));
        form.Columns->DiseaseFieldCombo->setCurrentText(S("Disease"));
        form.Columns->OMIMCombo->setCurrentText(S("OMIM"));
        ASSERT_TRUE(form.OKBtn->isEnabled());
        form.OKBtn->click();
        // For a workbook the table is the name of the worksheet, not that of the file.
        EXPECT_EQ(form.description.table, S("Diseases"));
        fDefinition = form.description;
    }
    UserDetails().defineExtDiseaseList(fDefinition);
    EXPECT_EQ(ui().messages.size(), 1u); // only the header question
    EXPECT_EQ(listNames(list()), QStringList({S("Cowden's syndrome"), S("Lynch syndrome")}));
    // The list has the fields that were chosen and no others, so without an ICD-10 column there is
    // no ICD10 field.
    EXPECT_EQ(list().fieldNames(), QStringList({S("Name"), S("OMIM")}));
}

// ---- The information sources ----

TEST_F(ExtDiseaseLists, theInformationSourcesAreEditedInPlaceUnderNewKeys)
{
    // Removes the sources that a new installation brings, so the row counts below are exact.
    exec(S("DELETE FROM InformationSources"));
    // The order of insertion is the reverse of the order of the addresses, and the row with the
    // higher key comes first, so a grid sorted by address can be told from an unsorted one.
    exec(S("INSERT INTO InformationSources (InformationSourceID, Name, Address) "
           "VALUES (7, 'Regional register', 'B street')"));
    exec(S("INSERT INTO InformationSources (InformationSourceID, Name, Address) "
           "VALUES (3, 'Clinic notes', 'A street')"));
    TInformationSourcesForm form(fModule.get());
    EXPECT_EQ(form.windowTitle(), S("Sources of information about individuals"));
    ASSERT_EQ(form.model()->rowCount(), 2);
    // Sorted by the third column, the address.
    EXPECT_EQ(form.grid()->model()->index(0, 1).data().toString(), S("Clinic notes"));

    // The key comes from the data module's generator, never one a row holds.
    const int id = form.addSource();
    EXPECT_GT(id, 0);
    EXPECT_NE(id, 3);
    EXPECT_NE(id, 7);
    ASSERT_EQ(form.model()->rowCount(), 3);
    // Looked up by key, since the place of the new row is not fixed.
    const int row = form.model()->findRow(S("InformationSourceID"), id);
    ASSERT_GE(row, 0);
    // There is no separate save: the query just below finds the name in the table as soon as the
    // cell is set.
    EXPECT_TRUE(form.model()->setData(form.model()->index(row, 1), S("Family's own account")));
    EXPECT_EQ(scalar(S("SELECT Name FROM InformationSources WHERE InformationSourceID = ")
                     + QString::number(id)),
              QVariant(S("Family's own account")));

    // Deletion works on the grid's current row and asks first, hence the Yes queued before the
    // call.
    form.grid()->setCurrentIndex(form.grid()->model()->index(0, 1));
    ui().answerMessage(mrYes);
    EXPECT_TRUE(form.deleteCurrent());
    EXPECT_EQ(
        scalar(S("SELECT COUNT(*) FROM InformationSources WHERE InformationSourceID = 3")).toInt(),
        0);
    EXPECT_EQ(form.model()->rowCount(), 2);
}

// ---- The quick-disease list ----

class QuickDiseases : public ExtDiseaseLists
{
protected:
    void SetUp() override
    {
        // Has to run first: it makes sure of the folder in which the tree file is written and
        // gives the user object its path.
        ExtDiseaseLists::SetUp();
        QFile file(fCommon.filePath(S("Clinic.dsl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A tab marks an entry that belongs to the line without a tab above it. One "CANCER" is in
        // capitals for the search that ignores case.
        file.write("Cancers\r\n\tBreast cancer\r\n\tColon CANCER\r\nHeart\r\n\tLong QT\r\n");
        file.close();
        TUserRow row;
        row.userID = S("tester");
        // A bare file name; the form finds it in the user object's common folder.
        row.diseaseList = S("Clinic.dsl");
        UserDetails().fillFromLogOn(row);
    }
    // Writes the rows as text, with "+" after a name whose age is asked for, so that one
    // comparison covers both columns.
    static QStringList rows(const TQDiseasesForm &form)
    {
        QStringList all;
        for (int row = 1; row <= TQDiseasesForm::kRows; ++row)
            all << form.rowName(row) + (form.rowAge(row) ? S("+") : S(""));
        // Only the blank rows at the end are dropped. A gap between two names would stay in the
        // result and fail the comparison.
        while (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }
};

TEST_F(QuickDiseases, addingDeletingAndMovingRowsFollowTheirRules)
{
    // The steps share one form and build on each other: `after` is the state in which the next
    // step begins, so a step cannot be moved or taken out alone.
    struct Step
    {
        const char *what;
        std::function<void(TQDiseasesForm &)> act;
        QStringList after;
    };
    // The tests count rows from 1 as the settings do, and the grid counts from 0.
    const auto select = [](TQDiseasesForm &form, int row) {
        form.DiagnosisGrid->setCurrentCell(row - 1, 0);
    };
    const Step steps[] = {
        {"the settings' rows", [](TQDiseasesForm &) {}, {S("A+"), S("B"), S("C+")}},
        {"a new name",
         [](TQDiseasesForm &f) { f.addQuickDisease(S("D")); },
         {S("A+"), S("B"), S("C+"), S("D+")}},
        {"a name already listed",
         [](TQDiseasesForm &f) { f.addQuickDisease(S("B")); },
         {S("A+"), S("B"), S("C+"), S("D+")}},
        {"delete row 2",
         [&](TQDiseasesForm &f) {
             select(f, 2);
             f.DeleteBtnClick();
         },
         {S("A+"), S("C+"), S("D+")}},
        {"row 3 up",
         [&](TQDiseasesForm &f) {
             select(f, 3);
             f.UpBtnClick();
         },
         {S("A+"), S("D+"), S("C+")}},
        {"row 1 up stays",
         [&](TQDiseasesForm &f) {
             select(f, 1);
             f.UpBtnClick();
         },
         {S("A+"), S("D+"), S("C+")}},
        {"row 1 down",
         [&](TQDiseasesForm &f) {
             select(f, 1);
             f.DownBtnClick();
         },
         {S("D+"), S("A+"), S("C+")}},
        {"the tree's selection dropped",
         [](TQDiseasesForm &f) {
             // Every node is set, to true or false, so nothing selected earlier remains. The names
             // arrive in tree order, Breast cancer before Long QT.
             for (QTreeWidgetItemIterator it(f.DiseaseTree); *it; ++it)
                 (*it)->setSelected((*it)->text(0) == S("Long QT")
                                    || (*it)->text(0) == S("Breast cancer"));
             f.dropFrom(f.DiseaseTree);
         },
         {S("D+"), S("A+"), S("C+"), S("Breast cancer+"), S("Long QT+")}},
        {"a full list takes no tenth",
         [](TQDiseasesForm &f) {
             for (const char *name : {"E", "F", "G", "H", "I"})
                 f.addQuickDisease(S(name));
         },
         {S("D+"),
          S("A+"),
          S("C+"),
          S("Breast cancer+"),
          S("Long QT+"),
          S("E+"),
          S("F+"),
          S("G+"),
          S("H+")}},
        {"row 9 down stays",
         [&](TQDiseasesForm &f) {
             select(f, 9);
             f.DownBtnClick();
         },
         {S("D+"),
          S("A+"),
          S("C+"),
          S("Breast cancer+"),
          S("Long QT+"),
          S("E+"),
          S("F+"),
          S("G+"),
          S("H+")}},
    };
    // The form takes its rows from these settings in FormShow, so they must be in place before it.
    fAttributes->setQDiseases(1, S("A"));
    fAttributes->SetQDiseasesAge(1, true);
    fAttributes->setQDiseases(2, S("B"));
    fAttributes->SetQDiseasesAge(2, false);
    fAttributes->setQDiseases(3, S("C"));
    fAttributes->SetQDiseasesAge(3, true);
    TQDiseasesForm form(*fAttributes, {});
    form.FormShow();
    for (const Step &step : steps) {
        step.act(form);
        EXPECT_EQ(rows(form), step.after) << step.what;
    }
    // Closing writes the rows back to the settings. Row 4 is then the dropped Breast cancer, and
    // row 9 is H with its age mark.
    form.CloseBtnClick();
    EXPECT_EQ(fAttributes->getQDiseases(4), S("Breast cancer"));
    EXPECT_TRUE(fAttributes->GetQDiseasesAge(9));
}

TEST_F(QuickDiseases, searchingTheTreeAndTheExternalListFindsAnyCase)
{
    TQDiseasesForm form(*fAttributes, {});
    form.FormShow();
    EXPECT_EQ(form.listFileName(), fCommon.filePath(S("Clinic.dsl")));
    // isHidden() and not isVisible(): the form is never put on the screen here, so isVisible()
    // would be false for any of its buttons.
    EXPECT_TRUE(form.ReloadBtn->isHidden()); // no external list yet
    form.DiseaseListEdit->setText(S("CAN"));
    QStringList found;
    for (int i = 0; i < form.DiseaseList->count(); ++i)
        found << form.DiseaseList->item(i)->text();
    // The group's own name is found like the entries below it, and the hits keep the order of the
    // tree.
    EXPECT_EQ(found, QStringList({S("Cancers"), S("Breast cancer"), S("Colon CANCER")}));
    form.DiseaseList->setCurrentRow(2);
    form.addSelected();
    EXPECT_EQ(form.rowName(1), S("Colon CANCER"));

    // The external list is filtered on its first field, whatever the source's column was.
    UserDetails().defineExtDiseaseList(fDefinition);
    // Shown again so that the form notices the list that has been defined since.
    form.FormShow();
    EXPECT_FALSE(form.ReloadBtn->isHidden());
    form.ReloadBtnClick();
    EXPECT_TRUE(form.usingExternalList());
    // Both names are there although neither contains the text searched for before: switching the
    // source starts without the old search.
    EXPECT_EQ(form.DiseaseList->count(), 2);
    form.DiseaseListEdit->setText(S("WILSON"));
    ASSERT_EQ(form.DiseaseList->count(), 1);
    EXPECT_EQ(form.DiseaseList->item(0)->text(), S("Wilson's disease"));
    // The list belongs to the data module and has other readers, so the search must not leave a
    // filter on it.
    EXPECT_FALSE(list().isFiltered());
    // The same button leads back from the external list to the tree's names.
    form.ReloadBtnClick();
    EXPECT_FALSE(form.usingExternalList());
}

} // namespace
