#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class TRiskInfoRec;

namespace Ui {
class TRiskInfoPanel;
}

/**
 * The individual data form's page "Info for risks": the risk record's fields in lists, check
 * boxes and age boxes, height and weight in metric or imperial units, and the Ashkenazi tick
 * that stands for the first page's ethnicity. The form fills it at each showing (showRecord),
 * copies it back at OK (applyTo) and hears of changes through the two callbacks.
 */
class TRiskInfoPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TRiskInfoPanel(QWidget *parent = nullptr);
    ~TRiskInfoPanel() override;

    /** Any field of the record changed by the user (never while the page fills itself). */
    void setChangedHandler(std::function<void()> handler) { fChanged = std::move(handler); }
    /** The user ticked or cleared "Is of Ashkenazi descent". */
    void setAshkenaziHandler(std::function<void(bool ticked)> handler)
    {
        fAshkenazi = std::move(handler);
    }

    /**
     * Showing: the record's fields, the tick for an ethnicity text that names Ashkenazi
     * descent, and the measurement boxes of the metric or the imperial units.
     */
    void showRecord(const TRiskInfoRec &record, const QString &ethnicity, bool metric);
    /** OK: every field from its control; height and weight from the metric boxes. */
    void applyTo(TRiskInfoRec &record) const;
    /** A reader sees the fields and can change none. */
    void setReadOnly(bool readOnly);

private:
    void changed();
    void showHrtLayout();
    void showUnits(bool metric);
    void oophorectomyClicked();
    void metresChanged();
    void feetInchesChanged();
    void kilogramsChanged();
    void stonesPoundsChanged();
    /** Runs a conversion unless one is running: the boxes it fills must not convert back. */
    void convert(const std::function<void()> &conversion);
    double number(const QLineEdit *box) const;
    QWidget *control(const char *name) const;

    std::unique_ptr<Ui::TRiskInfoPanel> fUi;
    std::function<void()> fChanged;
    std::function<void(bool)> fAshkenazi;
    bool fLoading = false;
    bool fConverting = false;
};
