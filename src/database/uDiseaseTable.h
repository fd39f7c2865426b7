#pragma once

#include "model/uDiseaseTable.h"

class TDataConnection;

/**
 * The table of diseases of a pedigree database, read through its data connection. The data
 * module puts its own in the disease key when the pedigree connection opens.
 */
class TDiseaseTable final : public IDiseaseTable
{
public:
    /** Reads through the connection (not owned; it must outlive the table). */
    explicit TDiseaseTable(TDataConnection &connection);

    TLookUp findByICD10(const QString &code) override;
    std::optional<std::vector<TStoredDisease>> diseasesByName() override;

private:
    TDataConnection &fConnection;
};
