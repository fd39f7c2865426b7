/*
 * Implements the polymorphic copy and the class name of the risk record. Assign finds out at run
 * time whether the source is a risk record and then copies field by field, so a field added to the
 * class must be added there too.
 */
#include "model/uTestResults.h"

void TRiskInfoRec::Assign(const TPersistent &source)
{
    const auto *other = dynamic_cast<const TRiskInfoRec *>(&source);
    // A source of another type goes to the base class, before any field here has changed.
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    // The id travels too, so a caller that wants a separate record must set its own id afterwards.
    fID = other->fID;
    fBoadiceaTest = other->fBoadiceaTest;
    fBoadiceaTestResult = other->fBoadiceaTestResult;
    fER = other->fER;
    fPR = other->fPR;
    fHER2 = other->fHER2;
    fCK14 = other->fCK14;
    fCK56 = other->fCK56;
    fIDCGrade = other->fIDCGrade;
    fOophorectomy = other->fOophorectomy;
    fOophorectomyAge = other->fOophorectomyAge;
    fMLH1 = other->fMLH1;
    fMSH2 = other->fMSH2;
    fMSH6 = other->fMSH6;
    fCDKN2A = other->fCDKN2A;
    fMSI = other->fMSI;
    fCRClocation = other->fCRClocation;
    fExtraColonic = other->fExtraColonic;
    fMenarcheAge = other->fMenarcheAge;
    fMenopauseStatus = other->fMenopauseStatus;
    fMenopauseAge = other->fMenopauseAge;
    fHyperplasia = other->fHyperplasia;
    fAtypical = other->fAtypical;
    fLCIS = other->fLCIS;
    fHRTUse = other->fHRTUse;
    fHRTLength = other->fHRTLength;
    fHRTType = other->fHRTType;
    fHRTAgo = other->fHRTAgo;
    fHeight = other->fHeight;
    fWeight = other->fWeight;
}

QString TRiskInfoRec::ClassName() const
{
    return QStringLiteral("TRiskInfoRec");
}
