#pragma once

#include "foundation/uEnumerations.h"
#include "model/uPersistent.h"

#include <QString>

#include <array>
#include <stdexcept>
#include <vector>

/** One kind of stored material: whether it is kept, and where. */
struct TStored
{
    bool isStored = false;
    QString location;
};

/** The samples of an individual: its sample number and the materials kept. */
struct TSamples
{
    QString sampleNum;
    bool sampleIsRequired = false;
    TStored DNA;
    TStored Blood;
    TStored Cells;
};

/**
 * One genetic test result. Kinds 1 and 4 are positive or negative (value 1 =
 * positive), 2 a measured value, 3 a described result; other kinds carry no
 * result text. Dates are date-time values (days since 30 December 1899); 0
 * means none.
 */
struct TTestResult
{
    int ttKind = 0;
    QString ttTest;
    double ttDate = 0;
    double ttDateReceived = 0;
    double ttResult = 0;
    bool ttBit = false;
    QString ttDetail;
    QString ttResultOutput;
    bool ttAddDescription = false;
};

/** The tumour pathology and risk-factor record of an individual, as the risk
 * models read it. */
class TRiskInfoRec : public TPersistent
{
public:
    TRiskInfoRec() = default;

    /** Copies every property, the id included, from another risk record; refuses
     * other sources. */
    void Assign(const TPersistent &source) override;
    QString ClassName() const override;

    /** The record's database id; -1 = not stored yet, -2 = to be inserted by a
     * copy. */
    int ID() const { return fID; }
    void setID(int value) { fID = value; }
    eBRCATests BoadiceaTest() const { return fBoadiceaTest; }
    void setBoadiceaTest(eBRCATests value) { fBoadiceaTest = value; }
    eBRCATestResults BoadiceaTestResult() const { return fBoadiceaTestResult; }
    void setBoadiceaTestResult(eBRCATestResults value) { fBoadiceaTestResult = value; }
    eMrkrValues ER() const { return fER; }
    void setER(eMrkrValues value) { fER = value; }
    eMrkrValues PR() const { return fPR; }
    void setPR(eMrkrValues value) { fPR = value; }
    eMrkrValues HER2() const { return fHER2; }
    void setHER2(eMrkrValues value) { fHER2 = value; }
    eMrkrValues CK14() const { return fCK14; }
    void setCK14(eMrkrValues value) { fCK14 = value; }
    eMrkrValues CK56() const { return fCK56; }
    void setCK56(eMrkrValues value) { fCK56 = value; }
    eBrGrades IDCGrade() const { return fIDCGrade; }
    void setIDCGrade(eBrGrades value) { fIDCGrade = value; }
    bool Oophorectomy() const { return fOophorectomy; }
    void setOophorectomy(bool value) { fOophorectomy = value; }
    /** An age code. */
    int OophorectomyAge() const { return fOophorectomyAge; }
    void setOophorectomyAge(int value) { fOophorectomyAge = value; }
    eMrkrValues MLH1() const { return fMLH1; }
    void setMLH1(eMrkrValues value) { fMLH1 = value; }
    eMrkrValues MSH2() const { return fMSH2; }
    void setMSH2(eMrkrValues value) { fMSH2 = value; }
    eMrkrValues MSH6() const { return fMSH6; }
    void setMSH6(eMrkrValues value) { fMSH6 = value; }
    eMrkrValues CDKN2A() const { return fCDKN2A; }
    void setCDKN2A(eMrkrValues value) { fCDKN2A = value; }
    eMrkrValues MSI() const { return fMSI; }
    void setMSI(eMrkrValues value) { fMSI = value; }
    eCRCLocs CRClocation() const { return fCRClocation; }
    void setCRClocation(eCRCLocs value) { fCRClocation = value; }
    bool ExtraColonic() const { return fExtraColonic; }
    void setExtraColonic(bool value) { fExtraColonic = value; }
    int MenarcheAge() const { return fMenarcheAge; }
    void setMenarcheAge(int value) { fMenarcheAge = value; }
    int MenopauseStatus() const { return fMenopauseStatus; }
    void setMenopauseStatus(int value) { fMenopauseStatus = value; }
    int MenopauseAge() const { return fMenopauseAge; }
    void setMenopauseAge(int value) { fMenopauseAge = value; }
    int Hyperplasia() const { return fHyperplasia; }
    void setHyperplasia(int value) { fHyperplasia = value; }
    bool Atypical() const { return fAtypical; }
    void setAtypical(bool value) { fAtypical = value; }
    bool LCIS() const { return fLCIS; }
    void setLCIS(bool value) { fLCIS = value; }
    int HRTUse() const { return fHRTUse; }
    void setHRTUse(int value) { fHRTUse = value; }
    int HRTLength() const { return fHRTLength; }
    void setHRTLength(int value) { fHRTLength = value; }
    int HRTType() const { return fHRTType; }
    void setHRTType(int value) { fHRTType = value; }
    int HRTAgo() const { return fHRTAgo; }
    void setHRTAgo(int value) { fHRTAgo = value; }
    float Height() const { return fHeight; }
    void setHeight(float value) { fHeight = value; }
    float Weight() const { return fWeight; }
    void setWeight(float value) { fWeight = value; }

private:
    int fID = -1;
    eBRCATests fBoadiceaTest = btNone;
    eBRCATestResults fBoadiceaTestResult = trNoTest;
    eMrkrValues fER = mvNotDone;
    eMrkrValues fPR = mvNotDone;
    eMrkrValues fHER2 = mvNotDone;
    eMrkrValues fCK14 = mvNotDone;
    eMrkrValues fCK56 = mvNotDone;
    eBrGrades fIDCGrade = bgUnknown;
    bool fOophorectomy = false;
    int fOophorectomyAge = 0;
    eMrkrValues fMLH1 = mvNotDone;
    eMrkrValues fMSH2 = mvNotDone;
    eMrkrValues fMSH6 = mvNotDone;
    eMrkrValues fCDKN2A = mvNotDone;
    eMrkrValues fMSI = mvNotDone;
    eCRCLocs fCRClocation = clUnknown;
    bool fExtraColonic = false;
    int fMenarcheAge = 0;
    int fMenopauseStatus = 0;
    int fMenopauseAge = 0;
    int fHyperplasia = 0;
    bool fAtypical = false;
    bool fLCIS = false;
    int fHRTUse = 0;
    int fHRTLength = 0;
    int fHRTType = 0;
    int fHRTAgo = 0;
    float fHeight = 0;
    float fWeight = 0;
};

/**
 * Three values numbered 1 to 3, as the risk models number the affections of one
 * condition. Any other index throws std::out_of_range rather than touching a
 * neighbouring field.
 */
template <typename T> class TEntries1To3
{
public:
    T &operator[](int i) { return fValues[checked(i)]; }
    const T &operator[](int i) const { return fValues[checked(i)]; }

private:
    static std::size_t checked(int i)
    {
        if (i < 1 || i > 3)
            throw std::out_of_range("Affection entry out of range");
        return std::size_t(i - 1);
    }
    std::array<T, 3> fValues{};
};

/** What one risk model asks about one condition of an individual, and the
 * answer. */
struct TAffectedRec
{
    int tag = 0; // the analysis tag asked about
    bool affected = false;
    int timesAffected = 0;           // 0, 1 or 2
    QString relationship;            // the risk models' own; untouched by the model
    TEntries1To3<int> age;           // whole years at each affection
    TEntries1To3<bool> ageEstimated; // the age was not known and was taken as 65
    int currentAge = 0;
};

/** The records a risk model passes in; the sixteenth (index 15) carries the
 * early-onset flag. */
using TAffectedRecs = std::vector<TAffectedRec>;
