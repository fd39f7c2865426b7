/*
 * Opens program forms with a logged-on user and private settings, then inspects the live widgets.
 * The fixture supplies one method per form, and each test runs a table of cases that call these
 * methods on the fixture itself. For the texts, a form's widget tree is flattened into a string
 * list, which is searched for enumeration identifiers and for the names listed with the case. For
 * the sizes, the form is really shown and measured, since layouts and scroll bar ranges settle
 * only once events have been processed.
 */
#include "TOptionsFormHost.h"
#include "TPrivateSettings.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uMarkerSetsForm.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uEnumCaptions.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uShortcutsList.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

// What the forms show is written for their users: no identifier of the program's enumerations
// and no joined-up setting name reaches a caption, a label or a list; and each form fits a
// screen of 1366 x 768 with its pages scrolling downwards only.

namespace {

/** Every text a form shows: its title, labels, buttons, group titles, tab titles and lists. */
QStringList shownTexts(const QWidget &form)
{
    // The title goes in first, so the list holds one entry even for a form without a single child
    // widget.
    QStringList texts{form.windowTitle()};
    // The search goes through all levels of nesting, so widgets on tab pages that are not in front
    // are read too.
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            texts << group->title();
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (const auto *list = qobject_cast<const QComboBox *>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
    }
    return texts;
}

/** An identifier that is no plain word: one with an underscore or a capital inside. */
bool isJoinedUp(const char *identifier)
{
    const QString text = QString::fromLatin1(identifier);
    // The first character is skipped because a capital there is ordinary: "Alive" counts as a
    // plain word, while "qUR" is joined up by its U. The identifier must have at least one
    // character.
    return text.contains(QLatin1Char('_'))
           || std::any_of(text.begin() + 1, text.end(), [](QChar c) { return c.isUpper(); });
}

template <typename E> void addJoinedUp(QStringList &identifiers)
{
    // Plain words are left out because a form may rightly show them: "Alive" is an identifier and
    // also a fair caption.
    for (const char *name : enumNames<E>)
        if (isJoinedUp(name))
            identifiers << QString::fromLatin1(name);
}

/** The identifiers of the enumerations that forms offer in lists, where they are no words. */
QStringList enumerationIdentifiers()
{
    QStringList identifiers;
    // The list is kept by hand: the identifiers of an enumeration not named here are not looked
    // for in any form.
    addJoinedUp<eIndState>(identifiers);
    addJoinedUp<eSexes>(identifiers);
    addJoinedUp<eSurrogateOrDonor>(identifiers);
    addJoinedUp<eAdoptionStatus>(identifiers);
    addJoinedUp<ePregnancyType>(identifiers);
    addJoinedUp<eTested>(identifiers);
    addJoinedUp<eProbands>(identifiers);
    addJoinedUp<eProbandPos>(identifiers);
    addJoinedUp<eHealthNumFormats>(identifiers);
    return identifiers;
}

class FormTextsAndSizes : public ::testing::Test, protected TOptionsFormHost
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        // Saved before logOnAs replaces the user details, which are shared beyond this test;
        // TearDown puts them back.
        fSavedUser = UserDetails();
        logOnAs(true);
    }
    void TearDown() override
    {
        // The settings dialog is held by the base class, whose members outlive fPrivate. Without
        // this reset it would still exist when the settings it was shown on are destroyed.
        fForm.reset();
        UserDetails() = fSavedUser;
        scriptedPresenter().reset();
    }

public:
    /** The texts of the individual data form shown for an individual without names. */
    QStringList individualDataForm()
    {
        TScopedInstance<TViewAttributes> settingsInPlace(*fPrivate.settings);
        TRecordingWriter writer;
        TPedigree pedigree;
        TSymbol *unnamed = pedigree.addSymbol();
        unnamed->setPtNo(QStringLiteral("0"));
        QWidget owner;
        TIndDataForm form(&owner);
        form.basePedigree = &pedigree;
        QStringList texts;
        // Must be set before the form is shown: the texts can be read only while the dialog is up,
        // and the answer mrCancel then ends it. Should the dialog never come up, the list stays
        // empty and the test's size check fails.
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            texts = shownTexts(dialog);
            return int(mrCancel);
        });
        form.showIndividualDataForm(*unnamed, 0, false);
        return texts;
    }
    TOptionsForm &settingsDialog() { return showOn(*fPrivate.settings, 0); }
    QStringList optionsForm() { return shownTexts(settingsDialog()); }
    QStringList shortcutsList()
    {
        fShortcuts = std::make_unique<TShortcutsListForm>();
        return shownTexts(*fShortcuts);
    }

    // Calls shortcutsList only to create the form and drops the texts. The reference holds until
    // either method is called again, as that replaces the form.
    QWidget &shortcutsForm()
    {
        shortcutsList();
        return *fShortcuts;
    }

    /** Whether a scrolling area can show all of its content's width. */
    static bool fitsItsWidth(QAbstractScrollArea &area)
    {
        // Pending layout events are handled first, or the scroll bar could still have the range of
        // an earlier size. A maximum of 0 leaves nothing to scroll to.
        QCoreApplication::processEvents();
        return area.horizontalScrollBar()->maximum() == 0;
    }

private:
    TPrivateSettings fPrivate;
    std::unique_ptr<TShortcutsListForm> fShortcuts;
};

} // namespace

TEST_F(FormTextsAndSizes, noFormShowsAnIdentifierOrAJoinedUpName)
{
    struct Case
    {
        const char *form;
        // Takes the fixture by reference, so a case can be a member function or a lambda; the
        // methods used here have to be public for that.
        std::function<QStringList(FormTextsAndSizes &)> texts;
        QStringList notShown; // besides the enumerations' identifiers
    };
    const Case cases[] = {
        {"individual data form",
         &FormTextsAndSizes::individualDataForm,
         {QStringLiteral("MaidenName"), QStringLiteral("|0")}},
        {"settings dialog",
         &FormTextsAndSizes::optionsForm,
         {QStringLiteral("SymbolRadius"), QStringLiteral("noissue")}},
        {"keyboard shortcuts", &FormTextsAndSizes::shortcutsList, {QStringLiteral("ListForm")}},
        {"marker sets",
         [](FormTextsAndSizes &) { return shownTexts(TMarkerSetsForm(nullptr, nullptr)); },
         {QStringLiteral("SetsForm")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const QStringList texts = c.texts(*this);
        // More than one, because the title alone already gives one entry; without this, a form
        // that yielded no further texts would pass every check below.
        ASSERT_GT(texts.size(), 1) << "the form shows its texts";
        for (const QString &identifier : enumerationIdentifiers()) {
            // Matched as a whole word, so an identifier that is merely part of a longer word does
            // not count.
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(identifier));
            for (const QString &text : texts)
                EXPECT_FALSE(text.contains(word)) << text.toStdString();
        }
        // These are matched anywhere in a text, unlike the identifiers above: "ListForm" is also
        // found inside "TShortcutsListForm".
        for (const QString &name : c.notShown)
            for (const QString &text : texts)
                EXPECT_FALSE(text.contains(name)) << text.toStdString();
    }
}

TEST_F(FormTextsAndSizes, eachFormFitsTheScreenAndScrollsDownwardsOnly)
{
    const QSize screen(1366, 768);
    struct Case
    {
        const char *form;
        std::function<QWidget &(FormTextsAndSizes &)> show;
    };
    const Case cases[] = {
        {"settings dialog", [](FormTextsAndSizes &t) -> QWidget & { return t.settingsDialog(); }},
        {"keyboard shortcuts", &FormTextsAndSizes::shortcutsForm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        QWidget &form = c.show(*this);
        form.show();
        QCoreApplication::processEvents();
        // The size hint is what the layout asks for, the width and height below are what the form
        // got; either alone could hide a form that is too large.
        EXPECT_LE(form.sizeHint().width(), screen.width());
        EXPECT_LE(form.sizeHint().height(), screen.height());
        EXPECT_LE(form.width(), screen.width());
        EXPECT_LE(form.height(), screen.height());
        // Every page in turn, as the user brings it up.
        auto *pages = form.findChild<QTabWidget *>();
        // A form without tabs gets one pass, with the form itself taken as the page.
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            QWidget *shown = pages ? pages->currentWidget() : &form;
            for (QAbstractScrollArea *area : shown->findChildren<QAbstractScrollArea *>()) {
                // The pages themselves and the shortcuts' list; lists of the user's own entries
                // may scroll sideways.
                if (!qobject_cast<QScrollArea *>(area)
                    && area->objectName() != QLatin1String("ShortcutsLB"))
                    continue;
                EXPECT_TRUE(fitsItsWidth(*area))
                    << (pages ? pages->tabText(page) : QString()).toStdString() << " "
                    << area->objectName().toStdString();
            }
        }
        form.hide();
    }
}
