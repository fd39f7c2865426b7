#include "model/uPedigreeWriter.h"

IPedigreeWriter::~IPedigreeWriter() = default;

namespace {

class TNoDatabaseWriter final : public IPedigreeWriter
{
public:
    void saveRelationship(setRelInfo, TRelationship &, TPedigree &, QStringList *) override {}
    void saveIndividual(setSymInfo, TSymbol &, int, TPedigree &, QStringList *) override {}
    void saveIndDetail(setSymInfo, TSymbol &, TPedigree &) override {}
    void saveIndividualManifestation(TPedigree &, TSymbol &, int, QStringList *) override {}
    void deleteIndManifestation(TPedigree &, int, TSymbol &) override {}
    void saveIndTest(int,
                     const QString &,
                     double,
                     double,
                     const QString &,
                     double,
                     const QString &,
                     bool,
                     int,
                     int,
                     QStringList *) override
    {}
    int savePedigreeManifestation(int, QStringList *) override { return -1; }
    bool testInDB(const QString &) override { return false; }
    void getManifestationCodes(TManifestation &) override {}
    void OpenIndMarkers(int) override {}
    void readIndMarkers(TSymbol &) override {}
    void CloseIndMarkers() override {}
    void savePosition(TScreenObject &, TPedigree &) override {}
    void refreshPedigreeData(TPedigree &, setPedInfo, const QStringList &) override {}
    void recordUserAction(eUserActionKinds, TPedigree &) override {}
};

} // namespace

IPedigreeWriter &pedigreeWriter()
{
    static TNoDatabaseWriter noDatabaseWriter;
    return TScopedInstance<IPedigreeWriter>::installedOr(noDatabaseWriter);
}

bool hasPedigreeWriter()
{
    return TScopedInstance<IPedigreeWriter>::installed() != nullptr;
}
