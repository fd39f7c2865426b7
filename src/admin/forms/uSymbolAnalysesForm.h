#pragma once

#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QImage>
#include <QVariant>

#include <memory>

namespace Ui {
class TSymbolAnalysesForm;
}

/**
 * Which analysis each mark stands for (column analysisTag of SymbolNames, and the marks'
 * analysis tags in memory). A mark has at most one: choosing a second replaces the first.
 * The marks are listed with their pictures and the administrator's meanings.
 */
class TSymbolAnalysesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSymbolAnalysesForm(QWidget *parent = nullptr);
    ~TSymbolAnalysesForm() override;

    /** A mark chosen: its analysis goes to the first list, the others to the second. */
    void SymbolsLBClick();
    void AnalysesLB1Click();
    void AnalysesLB2Click();
    /** The analysis selected in the second list becomes the chosen mark's. */
    void AddBtnClick();
    /** The chosen mark loses its analysis. */
    void RemoveBtnClick();

    /** The mark alone, drawn as an individual in a 32 x 32 picture. */
    static QImage symbolPicture(eSymbolTypes mark);

private:
    void readAnalyses();
    /** The chosen mark; -1 when none is. */
    int chosen() const;
    /** Writes the mark's analysis (a null value: none); false after the error report. */
    bool writeAnalysis(int mark, const QVariant &tag);

    std::unique_ptr<Ui::TSymbolAnalysesForm> fUi;
};
