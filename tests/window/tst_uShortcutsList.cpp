/*
 * Tests the list of keyboard shortcuts, both its data from shortcutsListItems and the form that
 * shows it. The modal form is examined by a handler queued with the scripted presenter, which runs
 * during showShortcutsList. The list box is compared row by row with the data, where an item with
 * a second line takes two rows.
 */
#include "TScriptedPresenter.h"
#include "window/forms/uShortcutsList.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class ShortcutsList : public ::testing::Test
{
protected:
    ShortcutsList() { scriptedPresenter().reset(); }
    ~ShortcutsList() override { scriptedPresenter().reset(); }
};

// Compares the key text exactly and answers null when it is absent, so spelling and spaces count.
const TShortcutsListItem *itemOfKey(const QString &key)
{
    for (const TShortcutsListItem &item : shortcutsListItems())
        if (item.key == key)
            return &item;
    return nullptr;
}

} // namespace

TEST_F(ShortcutsList, OpensDirectlyBelowTheButtonThatWasClicked)
{
    const struct
    {
        int left;
        int bottom;
    } buttons[] = {{0, 0}, {120, 64}, {900, 31}};
    for (const auto &b : buttons) {
        QPoint shownAt;
        // Queued before the form is opened, since the position can be read just while the form
        // exists.
        scriptedPresenter().answerModal([&shownAt](QDialog &form) {
            shownAt = form.pos();
            EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(form.height(), 600);
            EXPECT_GE(form.width(), 205);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Keyboard shortcuts"));
            return int(mrOk);
        });
        showShortcutsList(nullptr, b.left, b.bottom);
        // Three pixels lie between button and form: a button at left 120 and bottom 64 puts the
        // form at (120, 67).
        EXPECT_EQ(shownAt, QPoint(b.left, b.bottom + 3));
    }
    EXPECT_EQ(scriptedPresenter().modals.size(), 3u);
}

TEST_F(ShortcutsList, ListsEveryKeyInOrderWithSecondLinesInMaroon)
{
    const auto &items = shortcutsListItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().key, QStringLiteral("F1"));
    EXPECT_EQ(items.back().key, QStringLiteral("Ctrl+Z"));

    TShortcutsListForm form;
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("HeaderLabel"))->text(),
              QStringLiteral("Keyboard shortcuts"));
    const QListWidget &list = *form.ShortcutsLB();
    // Runs ahead of the items, as a second line takes a row of its own; the final check finds
    // surplus rows.
    int row = 0;
    for (const TShortcutsListItem &item : items) {
        // Fatal, because item(row) answers null past the end.
        ASSERT_LT(row, list.count());
        EXPECT_EQ(list.item(row)->text(), item.key + QLatin1Char('\t') + item.text);
        ++row;
        if (item.secondLine.isEmpty())
            continue;
        ASSERT_LT(row, list.count());
        // Trimmed, so an indent of the second line is not part of the comparison.
        EXPECT_EQ(list.item(row)->text().trimmed(), item.secondLine);
        EXPECT_EQ(list.item(row)->foreground().color(), QColor(128, 0, 0)) << item.key.toStdString();
        ++row;
    }
    EXPECT_EQ(row, list.count());
}

TEST_F(ShortcutsList, ShowsTheWindowsPrintPreviewKeyAndDotByItsOwnName)
{
    const struct
    {
        const char *key;
        const char *text;
        const char *second;
    } cases[] = {
        {"Ctrl+P", "Show print preview", ""},
        {"F3", "Redraw pedigree using dot", ""},
        {"Ctrl+N", "Change \"No issue\" state", ""},
        {"F9", "Claus MLINK calculation", "+Shft+Ctrl -> Boadicea online"},
        {"Ctrl+X", "Exit program", "Alt+X -> Exit drawing"},
    };
    for (const auto &c : cases) {
        const TShortcutsListItem *item = itemOfKey(QLatin1String(c.key));
        ASSERT_NE(item, nullptr) << c.key;
        EXPECT_EQ(item->text, QString::fromUtf8(c.text));
        EXPECT_EQ(item->secondLine, QLatin1String(c.second));
    }
    EXPECT_EQ(itemOfKey(QStringLiteral("Alt + P")), nullptr);
}
