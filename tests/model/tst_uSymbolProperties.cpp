#include "foundation/forms/URTTI.h"
#include "foundation/uAttributes.h"
#include "model/uSymbols.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

// The individual's published properties as the data form binds them.

namespace {

class SymbolProperties : public ::testing::Test
{
protected:
    TRTTI binder() { return TRTTI(TPropertyObject(fSymbol, TSymbol::propertyTable())); }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TSymbol fSymbol;
};

} // namespace

TEST_F(SymbolProperties, namesEveryBoundFieldOfTheDataForm)
{
    const TPropertyObject object(fSymbol, TSymbol::propertyTable());
    for (const char *name : {"FirstName",
                             "LastName",
                             "maidenName",
                             "PreviousName",
                             "knownAs",
                             "individualID",
                             "PtNo",
                             "MumID",
                             "DadID",
                             "probandStatus",
                             "probandPos",
                             "sex",
                             "IndState",
                             "AdoptionStatus",
                             "PregnancyType",
                             "AddressLineOne",
                             "AddressLineTwo",
                             "City",
                             "County",
                             "Country",
                             "Zip",
                             "healthNum",
                             "healthNumVerified",
                             "Tested",
                             "NoIssue",
                             "NoIssueReason",
                             "HideInfo"})
        EXPECT_NE(object.find(QLatin1String(name)), nullptr) << name;
    for (const char *name :
         {"currentAge", "strWidth", "RowDiff", "numManifestations", "isDeleted", "generalID"}) {
        const auto *property = object.find(QLatin1String(name));
        ASSERT_NE(property, nullptr) << name;
        EXPECT_FALSE(property->set) << name << " is read only";
    }
}

TEST_F(SymbolProperties, enumerationsShowTheirCaptionsAndReadThemBack)
{
    fSymbol.setIndState(Deceased);
    TRTTI rtti = binder();
    QWidget page;
    auto *status = new QComboBox(&page);
    status->setObjectName(QStringLiteral("propIndState"));
    auto *sex = new QComboBox(&page);
    sex->setObjectName(QStringLiteral("propSex"));
    rtti.PropertiesToAllControls(&page);
    ASSERT_EQ(status->count(), enumCount<eIndState>);
    EXPECT_EQ(status->itemText(0), QStringLiteral("Unknown"));
    EXPECT_EQ(status->itemText(int(NeonatalDeath)), QStringLiteral("Neonatal death"));
    EXPECT_EQ(status->currentText(), QStringLiteral("Deceased"));
    EXPECT_EQ(sex->currentText(), QStringLiteral("Unknown"));

    status->setCurrentIndex(int(Stillbirth));
    sex->setCurrentIndex(int(female));
    rtti.ApplyControlsToProperties(&page);
    EXPECT_EQ(fSymbol.IndState(), Stillbirth);
    EXPECT_EQ(fSymbol.sex(), female);
}

TEST_F(SymbolProperties, settersKeepTheModelsRules)
{
    TRTTI rtti = binder();
    rtti.SetPropertyValueByName(QStringLiteral("numIndsRepresented"), QStringLiteral("25"));
    EXPECT_EQ(fSymbol.numIndsRepresented(), -1);
    rtti.SetPropertyValueByName(QStringLiteral("LastName"), QStringLiteral("Quarrie"));
    EXPECT_TRUE(fSettings.CurrentSurnames().contains(QStringLiteral("Quarrie")));
    rtti.SetPropertyValueByName(QStringLiteral("SymbolSet"), QStringLiteral("qUR,eO"));
    EXPECT_EQ(fSymbol.SymbolSet(), (TSymbolSets{qUR, eO}));
    EXPECT_EQ(rtti.GetPropertyValueByName(QStringLiteral("symbolset"), true, true).toString(),
              QStringLiteral("qUR,eO"));
    EXPECT_THROW(rtti.SetPropertyValueByName(QStringLiteral("currentAge"), 3), ERTTI);
}
