#pragma once

#include "risk/uRiskFunctions.h"

#include <QString>
#include <QStringList>

/** The line under the results heading that names where the page's parameters come from. */
extern const QString kBoadiceaSourceLine;

/**
 * Brings the BOADICEA page to the front: an open window whose title holds "BOADICEA risk
 * estimation" is activated, else the address is opened in the desktop's browser; a browser that
 * does not open is said, and the user may open the page by hand. Without an address nothing is
 * tried, the user is told that "Boadicea URL:" in the options is empty, and the answer is False:
 * the calculation stops there.
 */
bool showBoadiceaPage(const QString &address, const QString &pedigreeFile);

/**
 * The BOADICEA model on its web page: the family is written as the page's import pedigree file
 * in the documents folder, its name put on the clipboard and the page brought up; the results
 * the user copies from the page are read back from the clipboard into the results window.
 * Identical twins stay in the file with their twin number.
 */
class TOnlineBoadiceaRisks : public TPedigreeRiskFunctions
{
public:
    explicit TOnlineBoadiceaRisks(QObject *owner = nullptr);

    /** One action, "Online Boadicea BrCa calculator" (Ctrl+Shift+F9). */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    void setAffectionValues(const QString &name,
                            eSexes sex,
                            std::array<int, 50> &values,
                            int idx) override;
    /** Chooses the individual, hands the family to the page, reads the results back. */
    void itemClick() override;
    /**
     * The parents' ages checked, the family prepared and written, the page brought up; True
     * only when the user says, with the dialog setting on, that the results were copied.
     */
    bool calculateRisk(int proband, bool &probandAffected, QString &results) override;
    /** The page's results from the clipboard, tidied, under the heading, in the results window. */
    void displayRisk(const QString &str, const QString &results) override;

    /** The names written to the pedigree file of the latest run. */
    const QStringList &listOfNames() const { return fListOfNames; }
    /** The full name of the pedigree file of the latest run. */
    const QString &pedFileName() const { return fPedFileName; }

private:
    /**
     * The file written for the prepared family: its name on the clipboard, the page's old report
     * removed. False after telling the user when it could not be written.
     */
    bool writeBoadiceaPedigree();

    float carrierRisk = 0; // nothing here derives one: the stored risk is 0
    int currentPrbnd = -1;
    QStringList fListOfNames;
    QString fPedFileName;
};
