/*
 * Turns the ribbon's pages into an editable layout of toolbars and commands, keeps that layout in
 * a JSON file and lets a modeless dialog change it. Reading starts from the pages' own layout and
 * lays the stored order and states over it; customisedRibbonPages then applies a layout to a copy
 * of the pages. The dialog edits its own copy in fLayout and emits layoutChanged after the change
 * is made, so a receiver can read the new state from layout(). List rows serve as indexes into
 * fLayout and its entries, so lists and layout have to keep the same order.
 */
#include "window/forms/uCustomizeDlg.h"

#include "foundation/uSharedFiles.h"
#include "ui_uCustomizeDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kToolbars = QStringLiteral("toolbars");
const QString kToolbar = QStringLiteral("toolbar");
const QString kCommands = QStringLiteral("commands");
const QString kName = QStringLiteral("name");
const QString kShown = QStringLiteral("shown");

// A doubled ampersand is parked as the character 1 while the single ones are removed, then comes
// back as one ampersand: "Cu&t" becomes "Cut" and "R&&D" becomes "R&D". Removing first would lose
// the literal ampersand as well.
QString withoutMnemonics(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// The first toolbar of that name wins; null when there is none. The pointer leads into `layout`,
// so it holds only while that vector lives and is not changed.
const TBarLayout *barNamed(const TToolbarLayout &layout, const QString &bar)
{
    const auto found = std::find_if(
        layout.begin(), layout.end(), [&bar](const TBarLayout &b) { return b.bar == bar; });
    return found == layout.end() ? nullptr : &*found;
}

/** The stored layout of one toolbar, or why it is not one. */
std::optional<TBarLayout> barFromJson(const QJsonValue &value, QString &reason)
{
    // toObject gives an empty object for any other kind of value, so the lookups do no harm before
    // the kind is checked.
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(kToolbar).isString()
        || !object.value(kCommands).isArray()) {
        reason = QStringLiteral("a toolbar has no name or no list of commands");
        return std::nullopt;
    }
    TBarLayout bar{object.value(kToolbar).toString(), {}};
    for (const QJsonValue &command : object.value(kCommands).toArray()) {
        const QJsonObject entry = command.toObject();
        if (!command.isObject() || !entry.value(kName).isString()
            || !entry.value(kShown).isBool()) {
            reason = QStringLiteral("a command of the toolbar \"") + bar.bar
                     + QStringLiteral("\" has no name or no shown state");
            return std::nullopt;
        }
        bar.entries.push_back({entry.value(kName).toString(), entry.value(kShown).toBool()});
    }
    return bar;
}

/** The pages' toolbar with the stored order and states laid over it. */
TBarLayout laidOver(const TBarLayout &own, const TBarLayout *stored)
{
    if (!stored)
        return own;
    TBarLayout bar{own.bar, {}};
    const auto known = [&own](const QString &name) {
        return std::any_of(own.entries.begin(), own.entries.end(), [&name](const auto &e) {
            return e.name == name;
        });
    };
    const auto placed = [&bar](const QString &name) {
        return std::any_of(bar.entries.begin(), bar.entries.end(), [&name](const auto &e) {
            return e.name == name;
        });
    };
    // The first mention of a command counts and unknown names drop out. With own commands A, B, C
    // and stored C (hidden), X, A, C, this loop gives C (hidden), A.
    for (const TBarEntryLayout &entry : stored->entries)
        if (known(entry.name) && !placed(entry.name))
            bar.entries.push_back(entry);
    // The commands still missing follow at the end in the pages' order; in the example above that
    // adds B.
    for (const TBarEntryLayout &entry : own.entries)
        if (!placed(entry.name))
            bar.entries.push_back(entry);
    return bar;
}

} // namespace

TToolbarLayout defaultToolbarLayout(const std::vector<TRibbonPage> &pages)
{
    TToolbarLayout layout;
    for (const TRibbonPage &page : pages)
        for (const TRibbonGroup &group : page.groups) {
            // The caption is the toolbar's only key, here and in the file. Lookups take the first
            // match, so captions have to differ for each group to have a layout of its own.
            TBarLayout bar{group.caption, {}};
            for (const TRibbonEntry &entry : group.entries)
                bar.entries.push_back({entry.name, true});
            layout.push_back(std::move(bar));
        }
    return layout;
}

std::vector<TRibbonPage> customisedRibbonPages(const std::vector<TRibbonPage> &pages,
                                               const TToolbarLayout &layout)
{
    // The work is done on a copy, so the caller's pages keep the full set of commands and can be
    // customised again with another layout.
    std::vector<TRibbonPage> customised = pages;
    for (TRibbonPage &page : customised)
        for (TRibbonGroup &group : page.groups) {
            const TBarLayout *bar = barNamed(layout, group.caption);
            // A group the layout does not name keeps its commands as they are.
            if (!bar)
                continue;
            // The list is rebuilt from the layout, so a command the layout does not name is left
            // out just like a hidden one. readToolbarLayout avoids that by adding the commands the
            // file lacks.
            std::vector<TRibbonEntry> entries;
            for (const TBarEntryLayout &state : bar->entries) {
                if (!state.shown)
                    continue;
                const auto found =
                    std::find_if(group.entries.begin(),
                                 group.entries.end(),
                                 [&state](const TRibbonEntry &e) { return e.name == state.name; });
                if (found != group.entries.end())
                    entries.push_back(*found);
            }
            // A group whose commands are all hidden stays on its page with an empty list.
            group.entries = std::move(entries);
        }
    return customised;
}

std::optional<TToolbarLayout>
readToolbarLayout(const QString &fileName, const std::vector<TRibbonPage> &pages, QString *reason)
{
    const TToolbarLayout own = defaultToolbarLayout(pages);
    QFile file(fileName);
    if (!file.exists())
        return own;
    const auto refuse = [reason](const QString &why) -> std::optional<TToolbarLayout> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(error.errorString() + QStringLiteral(" at character ")
                      + QString::number(error.offset));
    if (!document.isObject() || !document.object().value(kToolbars).isArray())
        return refuse(QStringLiteral("it holds no list of toolbars"));
    TToolbarLayout stored;
    QString why;
    // One malformed toolbar refuses the whole file, so the caller never gets a layout that is only
    // partly read.
    for (const QJsonValue &value : document.object().value(kToolbars).toArray()) {
        std::optional<TBarLayout> bar = barFromJson(value, why);
        if (!bar)
            return refuse(why);
        stored.push_back(std::move(*bar));
    }
    // The pages' toolbars lead the loop: they set the order, and stored toolbars without a
    // counterpart are never looked up.
    TToolbarLayout layout;
    for (const TBarLayout &bar : own)
        layout.push_back(laidOver(bar, barNamed(stored, bar.bar)));
    return layout;
}

bool writeToolbarLayout(const QString &fileName, const TToolbarLayout &layout, QString *reason)
{
    QJsonArray bars;
    for (const TBarLayout &bar : layout) {
        QJsonArray commands;
        for (const TBarEntryLayout &entry : bar.entries)
            commands.append(QJsonObject{{kName, entry.name}, {kShown, entry.shown}});
        bars.append(QJsonObject{{kToolbar, bar.bar}, {kCommands, commands}});
    }
    // QSaveFile does not create folders. The result is not needed here, because a folder that is
    // still missing makes the open below fail.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The text goes to a temporary file that replaces the old one only on commit, so a step that
    // fails in the chain below leaves the previous layout in place.
    QSaveFile file(fileName);
    const QByteArray text = QJsonDocument(QJsonObject{{kToolbars, bars}}).toJson();
    // Private in the per-user folder, as the other per-user files are.
    if (file.open(QIODevice::WriteOnly) && folders::shareNewFile(file, fileName)
        && file.write(text) == text.size() && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

// `pages` is only read here, to label the toolbars; later edits work on fLayout alone.
TCustomizeDlg::TCustomizeDlg(const std::vector<TRibbonPage> &pages,
                             TToolbarLayout layout,
                             QHash<QString, QString> captions,
                             QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TCustomizeDlg>())
    , fLayout(std::move(layout))
    , fCaptions(std::move(captions))
{
    fUi->setupUi(this);
    ToolbarsLB = fUi->ToolbarsLB;
    ActionsLB = fUi->ActionsLB;
    MoveUpBtn = fUi->MoveUpBtn;
    MoveDownBtn = fUi->MoveDownBtn;
    CloseBtn = fUi->CloseBtn;
    // On top of the window it customises, which stays usable meanwhile.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);

    for (const TBarLayout &bar : fLayout) {
        // The toolbar is listed with the page that holds it, so a group "Edit" on the page "&Home"
        // reads "Home: Edit". Without such a page the bare toolbar name is shown.
        QString page;
        for (const TRibbonPage &p : pages)
            for (const TRibbonGroup &group : p.groups)
                if (group.caption == bar.bar)
                    page = withoutMnemonics(p.caption);
        ToolbarsLB->addItem(page.isEmpty() ? bar.bar : page + QStringLiteral(": ") + bar.bar);
    }
    connect(ToolbarsLB, &QListWidget::currentRowChanged, this, &TCustomizeDlg::ToolbarsLBClick);
    // itemChanged is emitted for changes made by code as well as by the user, hence the fFilling
    // check in ActionsLBClick.
    connect(ActionsLB, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        ActionsLBClick(ActionsLB->row(item));
    });
    connect(MoveUpBtn, &QPushButton::clicked, this, &TCustomizeDlg::MoveUpBtnClick);
    connect(MoveDownBtn, &QPushButton::clicked, this, &TCustomizeDlg::MoveDownBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TCustomizeDlg::CloseBtnClick);
    // This has to follow the connections: the change of row is the signal that fills the command
    // list for the first time.
    if (ToolbarsLB->count() > 0)
        ToolbarsLB->setCurrentRow(0);
}

TCustomizeDlg::~TCustomizeDlg() = default;

// Null when no toolbar is selected, as the current row is then -1. The pointer leads into fLayout,
// so edits through it change the layout itself.
TBarLayout *TCustomizeDlg::currentBar()
{
    const int row = ToolbarsLB->currentRow();
    return row >= 0 && row < int(fLayout.size()) ? &fLayout[std::size_t(row)] : nullptr;
}

void TCustomizeDlg::fillActions(int current)
{
    // Setting an item's flags already emits itemChanged, before its check state is set. Without
    // this flag ActionsLBClick would take the new item for unchecked and store the command as
    // hidden.
    fFilling = true;
    ActionsLB->clear();
    if (const TBarLayout *bar = currentBar())
        for (const TBarEntryLayout &entry : bar->entries) {
            auto *item = new QListWidgetItem(
                withoutMnemonics(fCaptions.value(entry.name, entry.name)), ActionsLB);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.shown ? Qt::Checked : Qt::Unchecked);
        }
    // On an empty list no row becomes current, and moveCurrent then refuses the row -1.
    ActionsLB->setCurrentRow(current);
    fFilling = false;
}

void TCustomizeDlg::ToolbarsLBClick(int)
{
    fillActions(0);
}

void TCustomizeDlg::ActionsLBClick(int row)
{
    TBarLayout *bar = currentBar();
    if (fFilling || !bar || row < 0 || row >= int(bar->entries.size()))
        return;
    const bool shown = ActionsLB->item(row)->checkState() == Qt::Checked;
    // Changes that leave the check state as stored end here, so layoutChanged is emitted only for
    // a real difference.
    if (bar->entries[std::size_t(row)].shown == shown)
        return;
    bar->entries[std::size_t(row)].shown = shown;
    Q_EMIT layoutChanged();
}

// `step` is -1 or 1. Of three commands, moving row 2 down would give row 3, which is outside the
// list, so nothing changes and no signal is emitted.
void TCustomizeDlg::moveCurrent(int step)
{
    TBarLayout *bar = currentBar();
    const int row = ActionsLB->currentRow();
    const int to = row + step;
    if (!bar || row < 0 || to < 0 || to >= int(bar->entries.size()))
        return;
    std::swap(bar->entries[std::size_t(row)], bar->entries[std::size_t(to)]);
    // The moved command becomes current again at its new row, so repeated clicks carry the same
    // command further.
    fillActions(to);
    Q_EMIT layoutChanged();
}

void TCustomizeDlg::MoveUpBtnClick()
{
    moveCurrent(-1);
}

void TCustomizeDlg::MoveDownBtnClick()
{
    moveCurrent(1);
}

void TCustomizeDlg::CloseBtnClick()
{
    close();
}
