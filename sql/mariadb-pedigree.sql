-- Written by lineacor-server-setup --sql-files from the program's schema definition; a test
-- fails when this file differs from it.
-- The first administrator "admin" has the default password (its hash), which must be
-- changed at the first log-on.
-- MariaDB: the pedigree database; run it in that database.
CREATE TABLE `DatabaseInformation` (
  `DBVersion` VARCHAR(10) NULL,
  `OriginalDateFormat` INT NULL,
  `DefaultDSL` VARCHAR(255) NULL,
  `Settings` LONGTEXT NULL,
  `OnClosePedNumOrName` INT NULL,
  `OnCloseSpacer` VARCHAR(255) NULL,
  `OnCloseDateFormat` VARCHAR(255) NULL,
  `OnCloseFileType` INT NULL,
  `OnCloseLocation` VARCHAR(255) NULL,
  `OnCloseOption` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Pedigrees` (
  `PedigreeID` INT NOT NULL,
  `UserPedigreeID` VARCHAR(50) NULL,
  `PedigreeName` VARCHAR(255) NULL,
  `NumberSystem` INT NULL,
  `DateCreated` VARCHAR(50) NULL,
  `DateSaved` VARCHAR(50) NULL,
  `DateTaken` VARCHAR(20) NULL,
  `Author` VARCHAR(255) NULL,
  `ReviewReason` VARCHAR(255) NULL,
  `ReviewDate` VARCHAR(255) NULL,
  `ReviewBy` VARCHAR(255) NULL,
  `Comments` LONGTEXT NULL,
  `GroupMembership` INT NULL,
  `manifestationsBoxLeft` INT NULL,
  `manifestationsBoxTop` INT NULL,
  `ManifLockToSymbol` INT NULL,
  `ManifLockXDev` INT NULL,
  `ManifLockYDev` INT NULL,
  `PedigreeSize` INT NULL,
  `currentSymbol` INT NULL,
  `DeletedIndex` INT NULL,
  `ConsanguinityChecked` INT NULL,
  `Reports` LONGTEXT NULL,
  `InternalInt1` INT NULL,
  `InternalInt2` INT NULL,
  `InternalText1` VARCHAR(255) NULL,
  `InternalText2` VARCHAR(255) NULL,
  `pedigreeTop` INT NULL,
  `IsInUse` INT NULL,
  `LockedBy` VARCHAR(255) NULL,
  `LockDateTime` DATETIME NULL,
  `CheckedOut` INT NULL,
  `CheckedOutBy` VARCHAR(255) NULL,
  `CheckedOutDate` DATETIME NULL,
  `CheckedOutConnection` LONGTEXT NULL,
  `isLocked` SMALLINT NULL,
  `LockSession` VARCHAR(255) NULL,
  PRIMARY KEY (`PedigreeID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE UNIQUE INDEX `ix_Pedigrees_UserPedigreeID` ON `Pedigrees` (`UserPedigreeID`);
CREATE TABLE `PedigreeUpdates` (
  `PedigreeUpdateID` INT NOT NULL,
  `PedigreeID` INT NULL,
  `PedigreeUpdateDate` DATETIME NULL,
  `UpdateUserName` VARCHAR(255) NULL,
  PRIMARY KEY (`PedigreeUpdateID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_PedigreeUpdates_PedigreeID` ON `PedigreeUpdates` (`PedigreeID`);
CREATE TABLE `PedigreeSources` (
  `PedigreeSourceID` INT NOT NULL,
  `PedigreeID` INT NULL,
  `UpdateDate` DATETIME NULL,
  `SourceKind` INT NULL,
  `SourceID` INT NULL,
  `OtherSourceID` INT NULL,
  `Comment` LONGTEXT NULL,
  PRIMARY KEY (`PedigreeSourceID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_PedigreeSources_PedigreeID` ON `PedigreeSources` (`PedigreeID`);
CREATE TABLE `InformationSources` (
  `InformationSourceID` INT NOT NULL,
  `Name` VARCHAR(120) NULL,
  `Address` LONGTEXT NULL,
  `Comments` LONGTEXT NULL,
  PRIMARY KEY (`InformationSourceID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Individuals` (
  `InternalIndividualID` INT NOT NULL,
  `PedigreeID` INT NULL,
  `IDNum` VARCHAR(20) NULL,
  `UserIndividualID` VARCHAR(20) NULL,
  `RezuzDatabaseID` VARCHAR(255) NULL,
  `OtherDatabaseID` VARCHAR(255) NULL,
  `IndividualGender` INT NULL,
  `IndividualState` INT NULL,
  `AccessionNumber` INT NULL,
  `NumIndividualsRepresented` INT NULL,
  `BirthDate` VARCHAR(50) NULL,
  `DeathDate` VARCHAR(50) NULL,
  `Age` INT NULL,
  `DadID` INT NULL,
  `MumID` INT NULL,
  `Forenames` VARCHAR(255) NULL,
  `Surname` VARCHAR(255) NULL,
  `OtherNames` VARCHAR(255) NULL,
  `MaidenName` VARCHAR(255) NULL,
  `OtherNameKnownAs` VARCHAR(255) NULL,
  `SymbolSet` INT NULL,
  `Proband` INT NULL,
  `ProbandPos` INT NULL,
  `Visible` SMALLINT NULL,
  `HideInfo` SMALLINT NULL,
  `DeletionNum` INT NULL,
  `pX` INT NULL,
  `pY` INT NULL,
  `AdditionalInfo` LONGTEXT NULL,
  `PopupInfo` LONGTEXT NULL,
  `Comments` LONGTEXT NULL,
  `AddressLine1` VARCHAR(255) NULL,
  `AddressLine2` VARCHAR(255) NULL,
  `City` VARCHAR(255) NULL,
  `County` VARCHAR(255) NULL,
  `Country` VARCHAR(255) NULL,
  `Zip` VARCHAR(255) NULL,
  `Ethnicity` INT NULL,
  `PregnancyType` INT NULL,
  `AdoptionStatus` INT NULL,
  `PregnancyNumber` INT NULL,
  `TwinID` INT NULL,
  `NoIssue` SMALLINT NULL,
  `NoIssueReason` VARCHAR(255) NULL,
  `TestStatus` INT NULL,
  `HealthNumber` VARCHAR(255) NULL,
  `HealthNumVerified` SMALLINT NULL,
  `HealthNumFormat` INT NULL,
  `InternalInt1` INT NULL,
  `InternalInt2` INT NULL,
  `InternalText1` VARCHAR(255) NULL,
  `InternalText2` VARCHAR(255) NULL,
  `lockToSymbol` INT NULL,
  `lockXDev` INT NULL,
  `lockYDev` INT NULL,
  PRIMARY KEY (`InternalIndividualID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_Individuals_PedigreeID` ON `Individuals` (`PedigreeID`);
CREATE INDEX `ix_Individuals_Surname` ON `Individuals` (`Surname`);
CREATE INDEX `ix_Individuals_Forenames` ON `Individuals` (`Forenames`);
CREATE INDEX `ix_Individuals_HealthNumber` ON `Individuals` (`HealthNumber`);
CREATE INDEX `ix_Individuals_UserIndividualID` ON `Individuals` (`UserIndividualID`);
CREATE INDEX `ix_Individuals_BirthDate` ON `Individuals` (`BirthDate`);
CREATE TABLE `IndividualManifestations` (
  `IndividualManiestationsfID` INT NOT NULL,
  `InternalIndividualID` INT NULL,
  `ManifestationID` INT NULL,
  `AgeOfOnset1` INT NULL,
  `AgeOfOnset2` INT NULL,
  `AgeOfOnset3` INT NULL,
  `Confirmation1` INT NULL,
  `Confirmation2` INT NULL,
  `Confirmation3` INT NULL,
  `DateDiagnosed1` VARCHAR(50) NULL,
  `DateDiagnosed2` VARCHAR(50) NULL,
  `DateDiagnosed3` VARCHAR(50) NULL,
  `ConfirmationSource1` VARCHAR(255) NULL,
  `ConfirmationSource2` VARCHAR(255) NULL,
  `ConfirmationSource3` VARCHAR(255) NULL,
  `Comments` LONGTEXT NULL,
  `DateOfDiagnosis1` DATETIME NULL,
  `DateOfDiagnosis2` DATETIME NULL,
  `DateOfDiagnosis3` DATETIME NULL,
  PRIMARY KEY (`IndividualManiestationsfID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_IndividualManifestations_InternalIndividualID` ON `IndividualManifestations` (`InternalIndividualID`);
CREATE INDEX `ix_IndividualManifestations_ManifestationID` ON `IndividualManifestations` (`ManifestationID`);
CREATE TABLE `individualSymbols` (
  `IndividualID` INT NULL,
  `SymbolID` INT NULL,
  `AgeOfOnset1` INT NULL,
  `AgeOfOnset2` INT NULL,
  `Confirmation1` SMALLINT NULL,
  `Confirmation2` SMALLINT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_individualSymbols_IndividualID` ON `individualSymbols` (`IndividualID`);
CREATE TABLE `IndividualTestResults` (
  `IndividualTestID` INT NOT NULL,
  `Individual` INT NULL,
  `Test` INT NULL,
  `TestDate` DATETIME NULL,
  `DateResultReceived` DATETIME NULL,
  `TestResult` DOUBLE NULL,
  `ResultPlusMinus` SMALLINT NULL,
  `Description` VARCHAR(255) NULL,
  PRIMARY KEY (`IndividualTestID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_IndividualTestResults_Individual` ON `IndividualTestResults` (`Individual`);
CREATE TABLE `IndAlleles` (
  `IndividualID` INT NULL,
  `MarkerID` INT NULL,
  `Allele1` INT NULL,
  `Allele2` INT NULL,
  `Allele3` INT NULL,
  `Allele4` INT NULL,
  `Colour1` INT NULL,
  `Colour2` INT NULL,
  `Colour3` INT NULL,
  `Colour4` INT NULL,
  `Origin1` INT NULL,
  `Origin2` INT NULL,
  `Origin3` INT NULL,
  `Origin4` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_IndAlleles_IndividualID` ON `IndAlleles` (`IndividualID`);
CREATE TABLE `CalcRiskInfo` (
  `RiskInfoID` INT NOT NULL,
  `IndividualsID` INT NULL,
  `BRCAGeneTest` INT NULL,
  `BRCAGeneTestResult` INT NULL,
  `ER` INT NULL,
  `PR` INT NULL,
  `HER2` INT NULL,
  `CK14` INT NULL,
  `CK56` INT NULL,
  `CDKN2A` INT NULL,
  `Oophorectomy` SMALLINT NULL,
  `OophorectomyAge` INT NULL,
  `MLH1` INT NULL,
  `MSH2` INT NULL,
  `MSH6` INT NULL,
  `MSI` INT NULL,
  `CRClocation` INT NULL,
  `ExtraColonic` SMALLINT NULL,
  `MenarcheAge` INT NULL,
  `MenopauseStatus` INT NULL,
  `MenopauseAge` INT NULL,
  `Hyperplasia` INT NULL,
  `Atypical` SMALLINT NULL,
  `LCIS` SMALLINT NULL,
  `HRTUse` INT NULL,
  `HRTLength` INT NULL,
  `HRTType` INT NULL,
  `HRTAgo` INT NULL,
  `Height` DOUBLE NULL,
  `Weight` DOUBLE NULL,
  PRIMARY KEY (`RiskInfoID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_CalcRiskInfo_IndividualsID` ON `CalcRiskInfo` (`IndividualsID`);
CREATE TABLE `Relationships` (
  `RelationshipID` INT NOT NULL,
  `pedigreeID` INT NULL,
  `relationshipType` INT NULL,
  `Spouse1` INT NULL,
  `Spouse2` INT NULL,
  `MarriageType` INT NULL,
  `XShift` INT NULL,
  `YShift` INT NULL,
  `PRSRelID` INT NULL,
  `NoIssue` SMALLINT NULL,
  `Informal` SMALLINT NULL,
  `Consanguineous` SMALLINT NULL,
  `NoIssueReason` VARCHAR(255) NULL,
  `UserMarriageID` VARCHAR(255) NULL,
  `Comments` LONGTEXT NULL,
  PRIMARY KEY (`RelationshipID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_Relationships_pedigreeID` ON `Relationships` (`pedigreeID`);
CREATE INDEX `ix_Relationships_Spouse1` ON `Relationships` (`Spouse1`);
CREATE INDEX `ix_Relationships_Spouse2` ON `Relationships` (`Spouse2`);
CREATE TABLE `PedigreeObjects` (
  `ObjectID` INT NOT NULL,
  `PedigreeID` INT NULL,
  `objectType` INT NULL,
  `x0` INT NULL,
  `y0` INT NULL,
  `x1` INT NULL,
  `y1` INT NULL,
  `pX` INT NULL,
  `pY` INT NULL,
  `lockToSymbol` INT NULL,
  `lockXDev` INT NULL,
  `lockYDev` INT NULL,
  `content` LONGTEXT NULL,
  PRIMARY KEY (`ObjectID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_PedigreeObjects_PedigreeID` ON `PedigreeObjects` (`PedigreeID`);
CREATE TABLE `PedigreeManifestations` (
  `PedigreeID` INT NULL,
  `ManifestationID` INT NULL,
  `colour` INT NULL,
  `Pattern` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_PedigreeManifestations_PedigreeID` ON `PedigreeManifestations` (`PedigreeID`);
CREATE TABLE `SymbolMeanings` (
  `SymbolID` INT NULL,
  `PedigreeID` INT NULL,
  `SymbolMeaning` VARCHAR(50) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_SymbolMeanings_PedigreeID` ON `SymbolMeanings` (`PedigreeID`);
CREATE TABLE `pedigreeSnapshots` (
  `pedigreeSnapshotID` INT NOT NULL,
  `userID` VARCHAR(255) NULL,
  `pedigreeID` INT NULL,
  `snapshotDate` DATETIME NULL,
  `Comment` LONGTEXT NULL,
  `EMF` LONGBLOB NULL,
  PRIMARY KEY (`pedigreeSnapshotID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_pedigreeSnapshots_pedigreeID` ON `pedigreeSnapshots` (`pedigreeID`);
CREATE TABLE `Manifestations` (
  `ManifestationID` INT NOT NULL,
  `Name` VARCHAR(250) NULL,
  `Colour` INT NULL,
  `Pattern` INT NULL,
  `NumTimesCanBeAffected` INT NULL,
  `McKusick_Code` VARCHAR(25) NULL,
  `ICD10_Code` VARCHAR(25) NULL,
  `SNOMED_Code` VARCHAR(25) NULL,
  `Other_Code` VARCHAR(30) NULL,
  `Other_Code_Name` VARCHAR(30) NULL,
  `areMalesAffected` SMALLINT NULL,
  `areFemalesAffected` SMALLINT NULL,
  `Description` LONGTEXT NULL,
  `Comments` LONGTEXT NULL,
  PRIMARY KEY (`ManifestationID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_Manifestations_Name` ON `Manifestations` (`Name`);
CREATE TABLE `ManifestationAnalyses` (
  `ManifestationID` INT NULL,
  `AnalysisID` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_ManifestationAnalyses_ManifestationID` ON `ManifestationAnalyses` (`ManifestationID`);
CREATE TABLE `GeneticMarkers` (
  `MarkerID` INT NOT NULL,
  `MarkerName` VARCHAR(255) NULL,
  `Chromosome` VARCHAR(255) NULL,
  `Rank` INT NULL,
  `NumAlleles` INT NULL,
  `Provenance` VARCHAR(255) NULL,
  PRIMARY KEY (`MarkerID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `MarkerSets` (
  `MarkerSetID` INT NOT NULL,
  `Name` VARCHAR(255) NULL,
  `Description` VARCHAR(255) NULL,
  `Chromosome` VARCHAR(255) NULL,
  PRIMARY KEY (`MarkerSetID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `GeneticMarkersSets` (
  `MarkerAndSetID` INT NOT NULL,
  `MarkerID` INT NULL,
  `SetID` INT NULL,
  PRIMARY KEY (`MarkerAndSetID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Tests` (
  `TestID` INT NOT NULL,
  `Name` VARCHAR(255) NULL,
  `TestKind` INT NULL,
  `Description` VARCHAR(255) NULL,
  `Units` VARCHAR(255) NULL,
  `Sensitivity` DOUBLE NULL,
  `Specificity` DOUBLE NULL,
  PRIMARY KEY (`TestID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `TestKinds` (
  `TestKindID` INT NULL,
  `TestDescription` VARCHAR(32) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Ethnicities` (
  `EthnicitiesID` INT NOT NULL,
  `EthnicityDescription` VARCHAR(255) NULL,
  `Provenance` VARCHAR(255) NULL,
  `ExternalCode` VARCHAR(255) NULL,
  PRIMARY KEY (`EthnicitiesID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `DataLookUp` (
  `InputValue` VARCHAR(255) NULL,
  `ValueID` INT NULL,
  `TableValue` VARCHAR(255) NULL,
  `TableName` VARCHAR(50) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Symbols` (
  `ID` INT NOT NULL,
  `symbolType` INT NULL,
  `Description` VARCHAR(255) NULL,
  `maleSymbol` LONGBLOB NULL,
  `femaleSymbol` LONGBLOB NULL,
  `unknownSexSymbols` LONGBLOB NULL,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `SymbolNames` (
  `SymbolID` INT NULL,
  `SymbolName` VARCHAR(255) NULL,
  `analysisTag` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `Users` (
  `UserID` VARCHAR(255) NOT NULL,
  `Name` VARCHAR(255) NULL,
  `Password` VARCHAR(255) NULL,
  `Role` VARCHAR(255) NULL,
  `Permissions` INT NULL,
  `GroupMembership` INT NULL,
  `Description` LONGTEXT NULL,
  `diseaseList` VARCHAR(255) NULL,
  `Deleted` SMALLINT NULL,
  `WindowsUserName` VARCHAR(255) NULL,
  `ComputerName` VARCHAR(255) NULL,
  `CheckInOutConnection` LONGTEXT NULL,
  `CheckInOutDBConnectionString` LONGTEXT NULL,
  `CheckInOutUserConnectionString` LONGTEXT NULL,
  PRIMARY KEY (`UserID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `UserGroups` (
  `GroupID` INT NOT NULL,
  `Name` VARCHAR(10) NULL,
  `Exclusive` SMALLINT NULL,
  `GroupDescription` VARCHAR(50) NULL,
  PRIMARY KEY (`GroupID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `UserRoles` (
  `RoleID` VARCHAR(50) NULL,
  `Permissions` INT NULL,
  `RoleDescription` VARCHAR(50) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `userPermissions` (
  `PermissionsID` INT NULL,
  `Description` VARCHAR(255) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `UserSessionLog` (
  `UserSessionID` INT NOT NULL,
  `UserID` VARCHAR(255) NULL,
  `Logon` DATETIME NULL,
  `ComputerName` VARCHAR(255) NULL,
  `WindowsUserName` VARCHAR(255) NULL,
  `Logoff` DATETIME NULL,
  PRIMARY KEY (`UserSessionID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_UserSessionLog_UserID` ON `UserSessionLog` (`UserID`);
CREATE INDEX `ix_UserSessionLog_Logon` ON `UserSessionLog` (`Logon`);
CREATE TABLE `UserActionLog` (
  `UserActionID` INT NOT NULL,
  `UserSessionID` INT NULL,
  `PedigreeID` INT NULL,
  `PedigreeAction` INT NULL,
  PRIMARY KEY (`UserActionID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE INDEX `ix_UserActionLog_UserSessionID` ON `UserActionLog` (`UserSessionID`);
CREATE TABLE `UserPedigreeActions` (
  `PedigreeActionID` INT NULL,
  `Description` VARCHAR(255) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `UserQueries` (
  `QueryID` INT NOT NULL,
  `UserID` VARCHAR(8) NULL,
  `QueryName` VARCHAR(50) NULL,
  `QueryDescription` VARCHAR(255) NULL,
  `Query` LONGTEXT NULL,
  `reportLandscape` SMALLINT NULL,
  `reportShowSQL` SMALLINT NULL,
  `reportFieldPositions` LONGTEXT NULL,
  PRIMARY KEY (`QueryID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO `DatabaseInformation` (`DBVersion`, `OriginalDateFormat`) VALUES ('1.42', 4);
INSERT INTO `InformationSources` (`InformationSourceID`, `Name`) VALUES (0, 'Individual Records only');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (0, 'None');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (1, 'Opened pedigree');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (2, 'Saved metafile');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (3, 'Saved JPEG');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (4, 'Saved bitmap');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (5, 'Copied pedigree');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (6, 'Exported GEDCOM');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (7, 'Updated pedigree');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (8, 'Printed pedigree');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (9, 'Created pedigree');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (10, 'Checked out');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (11, 'Checked in');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (12, 'Copied out');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (13, 'Copied in');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (14, 'Exported anonymous GEDCOM');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (15, 'E-mailed');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (16, 'Enciphered');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (17, 'Saved PNG');
INSERT INTO `UserPedigreeActions` (`PedigreeActionID`, `Description`) VALUES (18, 'Opened without password');
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (0, 'clearSymbol', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (1, 'mNormal', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (2, 'qUR', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (3, 'qLR', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (4, 'qLL', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (5, 'qUL', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (6, 'ePlus', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (7, 'eMinus', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (8, 'eO', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (9, 'eHearsay', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (10, 'eCarrier', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (11, 'eQuery', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (12, 'eSideBar', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (13, 'eBarAbove', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (14, 'eCross', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (15, 'eX', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (16, 'eCrossAbove', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (17, 'stAffected', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (18, 'eHalfLeft', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (19, 'eHalfRight', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (20, 'eV', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (21, 'eI', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (22, 'eQuestion', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (23, 'ePresymptomatic', 0);
INSERT INTO `SymbolNames` (`SymbolID`, `SymbolName`, `analysisTag`) VALUES (24, 'eFilledSymbol', 0);
INSERT INTO `TestKinds` (`TestKindID`, `TestDescription`) VALUES (1, 'Positive or negative');
INSERT INTO `TestKinds` (`TestKindID`, `TestDescription`) VALUES (2, 'Numeric value');
INSERT INTO `TestKinds` (`TestKindID`, `TestDescription`) VALUES (3, 'Described outcome');
INSERT INTO `TestKinds` (`TestKindID`, `TestDescription`) VALUES (4, 'Other positive or negative');
INSERT INTO `GeneticMarkers` (`MarkerID`, `MarkerName`, `Chromosome`, `Rank`) VALUES (-2, 'HapBar', '0', 0);
INSERT INTO `UserRoles` (`RoleID`, `Permissions`, `RoleDescription`) VALUES ('Admin', 44, 'Administrator');
INSERT INTO `UserRoles` (`RoleID`, `Permissions`, `RoleDescription`) VALUES ('Editor', 12, 'Editor');
INSERT INTO `UserRoles` (`RoleID`, `Permissions`, `RoleDescription`) VALUES ('Reader', 4, 'Reader');
INSERT INTO `UserRoles` (`RoleID`, `Permissions`, `RoleDescription`) VALUES ('Group editor', 3, 'Group editor');
INSERT INTO `UserRoles` (`RoleID`, `Permissions`, `RoleDescription`) VALUES ('Group reader', 1, 'Group reader');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (1, 'Group reader');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (2, 'Group editor');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (4, 'Reader');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (8, 'Editor');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (16, 'Users list read only');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (32, 'Administrator');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (64, 'Check pedigrees in and out');
INSERT INTO `userPermissions` (`PermissionsID`, `Description`) VALUES (128, 'Settings imposed by the administrator');
INSERT INTO `Users` (`UserID`, `Name`, `Role`, `Permissions`, `GroupMembership`, `Deleted`, `Password`) VALUES ('admin', 'Administrator', 'Admin', 44, NULL, 0, 'pbkdf2-sha256$600000$R5PegIRK14Z7izEMy4w+eQ==$jOjiU7mUtz4oLWRTLYu8knrgY1gaZsYTygrhTzxUGDU=');
