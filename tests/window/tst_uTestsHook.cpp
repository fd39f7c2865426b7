#include "TLibraryHooksSource.h"
#include "TScriptedPresenter.h"
#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uTestAdministrationForm.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <memory>

// A test the database does not know, met while a family is read: the window's forms object
// offers the test list with the test's name already given.

using TestsHook = TLibraryHooksSource;

TEST_F(TestsHook, anUnknownTestOpensTheListWithItsName)
{
    ui().answerMessage(mrYes);
    ui().answerInput(QStringLiteral("Checkpoint kinase 2"));
    bool listed = false;
    ui().answerModal([&listed](QDialog &dialog) {
        auto &form = dynamic_cast<TTestAdministrationForm &>(dialog);
        // The name was added before the list showed, and is not added twice.
        listed = form.NewTestID.isEmpty() && form.model()->rowCount() == 3;
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(fSource->testInDB(QStringLiteral("CHEK2")));
    EXPECT_TRUE(listed);
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("CHEK2"));
    EXPECT_EQ(ui().modals.size(), 1u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM Tests WHERE Name='CHEK2'")).toString(),
              QStringLiteral("Checkpoint kinase 2"));
}

TEST_F(TestsHook, hostsMakeTheListByItsTypeName)
{
    const QMetaType type = QMetaType::fromName("TTestAdministrationForm*");
    ASSERT_TRUE(type.isValid());
    std::unique_ptr<QObject> made(type.metaObject()->newInstance());
    auto *form = qobject_cast<TTestAdministrationForm *>(made.get());
    ASSERT_TRUE(form);
    // Shown over the library's pedigree database.
    ui().answerModal([](QDialog &dialog) {
        return static_cast<TTestAdministrationForm &>(dialog).model()->rowCount() == 2
                   ? int(QDialog::Accepted)
                   : int(QDialog::Rejected);
    });
    int result = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(form, "execute", Q_RETURN_ARG(int, result)));
    EXPECT_EQ(result, int(QDialog::Accepted));
}
