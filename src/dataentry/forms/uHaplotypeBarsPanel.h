#pragma once

#include "dataentry/uHaplotypeBars.h"

#include <QFrame>
#include <QListWidget>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QMimeData;
class QToolButton;
class TColourSelector;

namespace Ui {
class THaplotypeBarsPanel;
}

/** The list of colours in use: a swatch and the colour's name per entry; drags carry the
 * colour of the first selected entry. */
class TColourListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit TColourListWidget(QWidget *parent = nullptr);

    /** Shows the colours, each under its name. */
    void setColours(const std::vector<TColor> &colours);
    /** What a drag from the list carries: the first selected entry's colour; null for none. */
    QMimeData *dragData() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

/** One coloured bar: dragged from, dropped on. */
class TBarWidget : public QFrame
{
    Q_OBJECT
public:
    TBarWidget(hapbars::eBar bar, QWidget *parent);

    hapbars::eBar bar() const { return fBar; }
    TColor colour() const { return fColour; }
    void setColour(TColor colour);
    /** Asked before a drop is taken and when it lands. */
    void setDropHandler(std::function<bool(const QMimeData &, bool drop)> handler)
    {
        fDrop = std::move(handler);
    }
    void setDragData(std::function<QMimeData *()> maker) { fDragData = std::move(maker); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    hapbars::eBar fBar;
    TColor fColour = hapbars::kBarColour;
    QPoint fPressedAt;
    std::function<bool(const QMimeData &, bool)> fDrop;
    std::function<QMimeData *()> fDragData;
};

/**
 * The individual data form's page "Haplotype bars": the father's, the mother's and the
 * individual's two bars, each with a colour selector, and the list of the family's bar colours.
 * The form prepares the bars the first time the page is shown in a showing (the showing handler)
 * and applies the state at OK; choosing or dropping a colour reports the owner's change flag.
 */
class THaplotypeBarsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit THaplotypeBarsPanel(QWidget *parent = nullptr);
    ~THaplotypeBarsPanel() override;

    /** Called the first time the page is shown after `reset`; it prepares the bars. */
    void setShowingHandler(std::function<void()> handler) { fShowing = std::move(handler); }
    /** A bar's colour changed by the user: the owner's flag. */
    void setChangedHandler(std::function<void(eSymInfo)> handler) { fChanged = std::move(handler); }

    /** Forgets the last showing's bars; the page prepares again when it is next shown. */
    void reset();
    /** Whether the bars were prepared since the last reset. */
    bool isPrepared() const { return fPrepared; }
    /** Shows prepared bars: rows without a bar marker are hidden, selectors set to colour 0. */
    void showBars(hapbars::TBarsState state, bool readOnly);
    const hapbars::TBarsState &state() const { return fState; }

    /** The user chose a colour for a bar (its selector, or a click on a parent's selector). */
    void chooseColour(hapbars::eBar bar, TColor colour);
    /** A drop on the bar: taken when the drop table allows it; false when refused or unreadable. */
    bool dropOn(hapbars::eBar target, const QMimeData &data);
    /** What a drag from the bar carries. */
    QMimeData *dragData(hapbars::eBar source) const;

    TBarWidget *bar(hapbars::eBar bar) const { return fBars[std::size_t(bar)]; }
    QToolButton *selector(hapbars::eBar bar) const { return fSelectors[std::size_t(bar)]; }
    TColourSelector *palette(hapbars::eBar bar) const { return fPalettes[std::size_t(bar)]; }
    TColourListWidget *colourList() const;
    /** The label of an owner's row. */
    QWidget *rowLabel(hapbars::eBarOwner owner) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showColour(hapbars::eBar bar);

    std::unique_ptr<Ui::THaplotypeBarsPanel> fUi;
    std::array<TBarWidget *, hapbars::kBarCount> fBars{};
    std::array<QToolButton *, hapbars::kBarCount> fSelectors{};
    std::array<TColourSelector *, hapbars::kBarCount> fPalettes{};
    std::function<void()> fShowing;
    std::function<void(eSymInfo)> fChanged;
    hapbars::TBarsState fState;
    bool fPrepared = false;
    bool fReadOnly = false;
};
