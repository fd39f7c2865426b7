-- Written by lineacor-server-setup --sql-files from the program's schema definition; a test
-- fails when this file differs from it.
-- The first administrator "admin" has the default password (its hash), which must be
-- changed at the first log-on.
-- SQL Server: both databases, each in its own section.
-- The pedigree database
CREATE TABLE [DatabaseInformation] (
  [DBVersion] NVARCHAR(10) NULL,
  [OriginalDateFormat] INT NULL,
  [DefaultDSL] NVARCHAR(255) NULL,
  [Settings] NVARCHAR(MAX) NULL,
  [OnClosePedNumOrName] INT NULL,
  [OnCloseSpacer] NVARCHAR(255) NULL,
  [OnCloseDateFormat] NVARCHAR(255) NULL,
  [OnCloseFileType] INT NULL,
  [OnCloseLocation] NVARCHAR(255) NULL,
  [OnCloseOption] INT NULL
);
GO
CREATE TABLE [Pedigrees] (
  [PedigreeID] INT NOT NULL,
  [UserPedigreeID] NVARCHAR(50) NULL,
  [PedigreeName] NVARCHAR(255) NULL,
  [NumberSystem] INT NULL,
  [DateCreated] NVARCHAR(50) NULL,
  [DateSaved] NVARCHAR(50) NULL,
  [DateTaken] NVARCHAR(20) NULL,
  [Author] NVARCHAR(255) NULL,
  [ReviewReason] NVARCHAR(255) NULL,
  [ReviewDate] NVARCHAR(255) NULL,
  [ReviewBy] NVARCHAR(255) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  [GroupMembership] INT NULL,
  [manifestationsBoxLeft] INT NULL,
  [manifestationsBoxTop] INT NULL,
  [ManifLockToSymbol] INT NULL,
  [ManifLockXDev] INT NULL,
  [ManifLockYDev] INT NULL,
  [PedigreeSize] INT NULL,
  [currentSymbol] INT NULL,
  [DeletedIndex] INT NULL,
  [ConsanguinityChecked] INT NULL,
  [Reports] NVARCHAR(MAX) NULL,
  [InternalInt1] INT NULL,
  [InternalInt2] INT NULL,
  [InternalText1] NVARCHAR(255) NULL,
  [InternalText2] NVARCHAR(255) NULL,
  [pedigreeTop] INT NULL,
  [IsInUse] INT NULL,
  [LockedBy] NVARCHAR(255) NULL,
  [LockDateTime] DATETIME NULL,
  [CheckedOut] INT NULL,
  [CheckedOutBy] NVARCHAR(255) NULL,
  [CheckedOutDate] DATETIME NULL,
  [CheckedOutConnection] NVARCHAR(MAX) NULL,
  [isLocked] SMALLINT NULL,
  [LockSession] NVARCHAR(255) NULL,
  PRIMARY KEY ([PedigreeID])
);
GO
CREATE UNIQUE INDEX [ix_Pedigrees_UserPedigreeID] ON [Pedigrees] ([UserPedigreeID]);
GO
CREATE TABLE [PedigreeUpdates] (
  [PedigreeUpdateID] INT NOT NULL,
  [PedigreeID] INT NULL,
  [PedigreeUpdateDate] DATETIME NULL,
  [UpdateUserName] NVARCHAR(255) NULL,
  PRIMARY KEY ([PedigreeUpdateID])
);
GO
CREATE INDEX [ix_PedigreeUpdates_PedigreeID] ON [PedigreeUpdates] ([PedigreeID]);
GO
CREATE TABLE [PedigreeSources] (
  [PedigreeSourceID] INT NOT NULL,
  [PedigreeID] INT NULL,
  [UpdateDate] DATETIME NULL,
  [SourceKind] INT NULL,
  [SourceID] INT NULL,
  [OtherSourceID] INT NULL,
  [Comment] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([PedigreeSourceID])
);
GO
CREATE INDEX [ix_PedigreeSources_PedigreeID] ON [PedigreeSources] ([PedigreeID]);
GO
CREATE TABLE [InformationSources] (
  [InformationSourceID] INT NOT NULL,
  [Name] NVARCHAR(120) NULL,
  [Address] NVARCHAR(MAX) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([InformationSourceID])
);
GO
CREATE TABLE [Individuals] (
  [InternalIndividualID] INT NOT NULL,
  [PedigreeID] INT NULL,
  [IDNum] NVARCHAR(20) NULL,
  [UserIndividualID] NVARCHAR(20) NULL,
  [RezuzDatabaseID] NVARCHAR(255) NULL,
  [OtherDatabaseID] NVARCHAR(255) NULL,
  [IndividualGender] INT NULL,
  [IndividualState] INT NULL,
  [AccessionNumber] INT NULL,
  [NumIndividualsRepresented] INT NULL,
  [BirthDate] NVARCHAR(50) NULL,
  [DeathDate] NVARCHAR(50) NULL,
  [Age] INT NULL,
  [DadID] INT NULL,
  [MumID] INT NULL,
  [Forenames] NVARCHAR(255) NULL,
  [Surname] NVARCHAR(255) NULL,
  [OtherNames] NVARCHAR(255) NULL,
  [MaidenName] NVARCHAR(255) NULL,
  [OtherNameKnownAs] NVARCHAR(255) NULL,
  [SymbolSet] INT NULL,
  [Proband] INT NULL,
  [ProbandPos] INT NULL,
  [Visible] SMALLINT NULL,
  [HideInfo] SMALLINT NULL,
  [DeletionNum] INT NULL,
  [pX] INT NULL,
  [pY] INT NULL,
  [AdditionalInfo] NVARCHAR(MAX) NULL,
  [PopupInfo] NVARCHAR(MAX) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  [AddressLine1] NVARCHAR(255) NULL,
  [AddressLine2] NVARCHAR(255) NULL,
  [City] NVARCHAR(255) NULL,
  [County] NVARCHAR(255) NULL,
  [Country] NVARCHAR(255) NULL,
  [Zip] NVARCHAR(255) NULL,
  [Ethnicity] INT NULL,
  [PregnancyType] INT NULL,
  [AdoptionStatus] INT NULL,
  [PregnancyNumber] INT NULL,
  [TwinID] INT NULL,
  [NoIssue] SMALLINT NULL,
  [NoIssueReason] NVARCHAR(255) NULL,
  [TestStatus] INT NULL,
  [HealthNumber] NVARCHAR(255) NULL,
  [HealthNumVerified] SMALLINT NULL,
  [HealthNumFormat] INT NULL,
  [InternalInt1] INT NULL,
  [InternalInt2] INT NULL,
  [InternalText1] NVARCHAR(255) NULL,
  [InternalText2] NVARCHAR(255) NULL,
  [lockToSymbol] INT NULL,
  [lockXDev] INT NULL,
  [lockYDev] INT NULL,
  PRIMARY KEY ([InternalIndividualID])
);
GO
CREATE INDEX [ix_Individuals_PedigreeID] ON [Individuals] ([PedigreeID]);
GO
CREATE INDEX [ix_Individuals_Surname] ON [Individuals] ([Surname]);
GO
CREATE INDEX [ix_Individuals_Forenames] ON [Individuals] ([Forenames]);
GO
CREATE INDEX [ix_Individuals_HealthNumber] ON [Individuals] ([HealthNumber]);
GO
CREATE INDEX [ix_Individuals_UserIndividualID] ON [Individuals] ([UserIndividualID]);
GO
CREATE INDEX [ix_Individuals_BirthDate] ON [Individuals] ([BirthDate]);
GO
CREATE TABLE [IndividualManifestations] (
  [IndividualManiestationsfID] INT NOT NULL,
  [InternalIndividualID] INT NULL,
  [ManifestationID] INT NULL,
  [AgeOfOnset1] INT NULL,
  [AgeOfOnset2] INT NULL,
  [AgeOfOnset3] INT NULL,
  [Confirmation1] INT NULL,
  [Confirmation2] INT NULL,
  [Confirmation3] INT NULL,
  [DateDiagnosed1] NVARCHAR(50) NULL,
  [DateDiagnosed2] NVARCHAR(50) NULL,
  [DateDiagnosed3] NVARCHAR(50) NULL,
  [ConfirmationSource1] NVARCHAR(255) NULL,
  [ConfirmationSource2] NVARCHAR(255) NULL,
  [ConfirmationSource3] NVARCHAR(255) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  [DateOfDiagnosis1] DATETIME NULL,
  [DateOfDiagnosis2] DATETIME NULL,
  [DateOfDiagnosis3] DATETIME NULL,
  PRIMARY KEY ([IndividualManiestationsfID])
);
GO
CREATE INDEX [ix_IndividualManifestations_InternalIndividualID] ON [IndividualManifestations] ([InternalIndividualID]);
GO
CREATE INDEX [ix_IndividualManifestations_ManifestationID] ON [IndividualManifestations] ([ManifestationID]);
GO
CREATE TABLE [individualSymbols] (
  [IndividualID] INT NULL,
  [SymbolID] INT NULL,
  [AgeOfOnset1] INT NULL,
  [AgeOfOnset2] INT NULL,
  [Confirmation1] SMALLINT NULL,
  [Confirmation2] SMALLINT NULL
);
GO
CREATE INDEX [ix_individualSymbols_IndividualID] ON [individualSymbols] ([IndividualID]);
GO
CREATE TABLE [IndividualTestResults] (
  [IndividualTestID] INT NOT NULL,
  [Individual] INT NULL,
  [Test] INT NULL,
  [TestDate] DATETIME NULL,
  [DateResultReceived] DATETIME NULL,
  [TestResult] FLOAT NULL,
  [ResultPlusMinus] SMALLINT NULL,
  [Description] NVARCHAR(255) NULL,
  PRIMARY KEY ([IndividualTestID])
);
GO
CREATE INDEX [ix_IndividualTestResults_Individual] ON [IndividualTestResults] ([Individual]);
GO
CREATE TABLE [IndAlleles] (
  [IndividualID] INT NULL,
  [MarkerID] INT NULL,
  [Allele1] INT NULL,
  [Allele2] INT NULL,
  [Allele3] INT NULL,
  [Allele4] INT NULL,
  [Colour1] INT NULL,
  [Colour2] INT NULL,
  [Colour3] INT NULL,
  [Colour4] INT NULL,
  [Origin1] INT NULL,
  [Origin2] INT NULL,
  [Origin3] INT NULL,
  [Origin4] INT NULL
);
GO
CREATE INDEX [ix_IndAlleles_IndividualID] ON [IndAlleles] ([IndividualID]);
GO
CREATE TABLE [CalcRiskInfo] (
  [RiskInfoID] INT NOT NULL,
  [IndividualsID] INT NULL,
  [BRCAGeneTest] INT NULL,
  [BRCAGeneTestResult] INT NULL,
  [ER] INT NULL,
  [PR] INT NULL,
  [HER2] INT NULL,
  [CK14] INT NULL,
  [CK56] INT NULL,
  [CDKN2A] INT NULL,
  [Oophorectomy] SMALLINT NULL,
  [OophorectomyAge] INT NULL,
  [MLH1] INT NULL,
  [MSH2] INT NULL,
  [MSH6] INT NULL,
  [MSI] INT NULL,
  [CRClocation] INT NULL,
  [ExtraColonic] SMALLINT NULL,
  [MenarcheAge] INT NULL,
  [MenopauseStatus] INT NULL,
  [MenopauseAge] INT NULL,
  [Hyperplasia] INT NULL,
  [Atypical] SMALLINT NULL,
  [LCIS] SMALLINT NULL,
  [HRTUse] INT NULL,
  [HRTLength] INT NULL,
  [HRTType] INT NULL,
  [HRTAgo] INT NULL,
  [Height] FLOAT NULL,
  [Weight] FLOAT NULL,
  PRIMARY KEY ([RiskInfoID])
);
GO
CREATE INDEX [ix_CalcRiskInfo_IndividualsID] ON [CalcRiskInfo] ([IndividualsID]);
GO
CREATE TABLE [Relationships] (
  [RelationshipID] INT NOT NULL,
  [pedigreeID] INT NULL,
  [relationshipType] INT NULL,
  [Spouse1] INT NULL,
  [Spouse2] INT NULL,
  [MarriageType] INT NULL,
  [XShift] INT NULL,
  [YShift] INT NULL,
  [PRSRelID] INT NULL,
  [NoIssue] SMALLINT NULL,
  [Informal] SMALLINT NULL,
  [Consanguineous] SMALLINT NULL,
  [NoIssueReason] NVARCHAR(255) NULL,
  [UserMarriageID] NVARCHAR(255) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([RelationshipID])
);
GO
CREATE INDEX [ix_Relationships_pedigreeID] ON [Relationships] ([pedigreeID]);
GO
CREATE INDEX [ix_Relationships_Spouse1] ON [Relationships] ([Spouse1]);
GO
CREATE INDEX [ix_Relationships_Spouse2] ON [Relationships] ([Spouse2]);
GO
CREATE TABLE [PedigreeObjects] (
  [ObjectID] INT NOT NULL,
  [PedigreeID] INT NULL,
  [objectType] INT NULL,
  [x0] INT NULL,
  [y0] INT NULL,
  [x1] INT NULL,
  [y1] INT NULL,
  [pX] INT NULL,
  [pY] INT NULL,
  [lockToSymbol] INT NULL,
  [lockXDev] INT NULL,
  [lockYDev] INT NULL,
  [content] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([ObjectID])
);
GO
CREATE INDEX [ix_PedigreeObjects_PedigreeID] ON [PedigreeObjects] ([PedigreeID]);
GO
CREATE TABLE [PedigreeManifestations] (
  [PedigreeID] INT NULL,
  [ManifestationID] INT NULL,
  [colour] INT NULL,
  [Pattern] INT NULL
);
GO
CREATE INDEX [ix_PedigreeManifestations_PedigreeID] ON [PedigreeManifestations] ([PedigreeID]);
GO
CREATE TABLE [SymbolMeanings] (
  [SymbolID] INT NULL,
  [PedigreeID] INT NULL,
  [SymbolMeaning] NVARCHAR(50) NULL
);
GO
CREATE INDEX [ix_SymbolMeanings_PedigreeID] ON [SymbolMeanings] ([PedigreeID]);
GO
CREATE TABLE [pedigreeSnapshots] (
  [pedigreeSnapshotID] INT NOT NULL,
  [userID] NVARCHAR(255) NULL,
  [pedigreeID] INT NULL,
  [snapshotDate] DATETIME NULL,
  [Comment] NVARCHAR(MAX) NULL,
  [EMF] VARBINARY(MAX) NULL,
  PRIMARY KEY ([pedigreeSnapshotID])
);
GO
CREATE INDEX [ix_pedigreeSnapshots_pedigreeID] ON [pedigreeSnapshots] ([pedigreeID]);
GO
CREATE TABLE [Manifestations] (
  [ManifestationID] INT NOT NULL,
  [Name] NVARCHAR(250) NULL,
  [Colour] INT NULL,
  [Pattern] INT NULL,
  [NumTimesCanBeAffected] INT NULL,
  [McKusick_Code] NVARCHAR(25) NULL,
  [ICD10_Code] NVARCHAR(25) NULL,
  [SNOMED_Code] NVARCHAR(25) NULL,
  [Other_Code] NVARCHAR(30) NULL,
  [Other_Code_Name] NVARCHAR(30) NULL,
  [areMalesAffected] SMALLINT NULL,
  [areFemalesAffected] SMALLINT NULL,
  [Description] NVARCHAR(MAX) NULL,
  [Comments] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([ManifestationID])
);
GO
CREATE INDEX [ix_Manifestations_Name] ON [Manifestations] ([Name]);
GO
CREATE TABLE [ManifestationAnalyses] (
  [ManifestationID] INT NULL,
  [AnalysisID] INT NULL
);
GO
CREATE INDEX [ix_ManifestationAnalyses_ManifestationID] ON [ManifestationAnalyses] ([ManifestationID]);
GO
CREATE TABLE [GeneticMarkers] (
  [MarkerID] INT NOT NULL,
  [MarkerName] NVARCHAR(255) NULL,
  [Chromosome] NVARCHAR(255) NULL,
  [Rank] INT NULL,
  [NumAlleles] INT NULL,
  [Provenance] NVARCHAR(255) NULL,
  PRIMARY KEY ([MarkerID])
);
GO
CREATE TABLE [MarkerSets] (
  [MarkerSetID] INT NOT NULL,
  [Name] NVARCHAR(255) NULL,
  [Description] NVARCHAR(255) NULL,
  [Chromosome] NVARCHAR(255) NULL,
  PRIMARY KEY ([MarkerSetID])
);
GO
CREATE TABLE [GeneticMarkersSets] (
  [MarkerAndSetID] INT NOT NULL,
  [MarkerID] INT NULL,
  [SetID] INT NULL,
  PRIMARY KEY ([MarkerAndSetID])
);
GO
CREATE TABLE [Tests] (
  [TestID] INT NOT NULL,
  [Name] NVARCHAR(255) NULL,
  [TestKind] INT NULL,
  [Description] NVARCHAR(255) NULL,
  [Units] NVARCHAR(255) NULL,
  [Sensitivity] FLOAT NULL,
  [Specificity] FLOAT NULL,
  PRIMARY KEY ([TestID])
);
GO
CREATE TABLE [TestKinds] (
  [TestKindID] INT NULL,
  [TestDescription] NVARCHAR(32) NULL
);
GO
CREATE TABLE [Ethnicities] (
  [EthnicitiesID] INT NOT NULL,
  [EthnicityDescription] NVARCHAR(255) NULL,
  [Provenance] NVARCHAR(255) NULL,
  [ExternalCode] NVARCHAR(255) NULL,
  PRIMARY KEY ([EthnicitiesID])
);
GO
CREATE TABLE [DataLookUp] (
  [InputValue] NVARCHAR(255) NULL,
  [ValueID] INT NULL,
  [TableValue] NVARCHAR(255) NULL,
  [TableName] NVARCHAR(50) NULL
);
GO
CREATE TABLE [Symbols] (
  [ID] INT NOT NULL,
  [symbolType] INT NULL,
  [Description] NVARCHAR(255) NULL,
  [maleSymbol] VARBINARY(MAX) NULL,
  [femaleSymbol] VARBINARY(MAX) NULL,
  [unknownSexSymbols] VARBINARY(MAX) NULL,
  PRIMARY KEY ([ID])
);
GO
CREATE TABLE [SymbolNames] (
  [SymbolID] INT NULL,
  [SymbolName] NVARCHAR(255) NULL,
  [analysisTag] INT NULL
);
GO
CREATE TABLE [Users] (
  [UserID] NVARCHAR(255) NOT NULL,
  [Name] NVARCHAR(255) NULL,
  [Password] NVARCHAR(255) NULL,
  [Role] NVARCHAR(255) NULL,
  [Permissions] INT NULL,
  [GroupMembership] INT NULL,
  [Description] NVARCHAR(MAX) NULL,
  [diseaseList] NVARCHAR(255) NULL,
  [Deleted] SMALLINT NULL,
  [WindowsUserName] NVARCHAR(255) NULL,
  [ComputerName] NVARCHAR(255) NULL,
  [CheckInOutConnection] NVARCHAR(MAX) NULL,
  [CheckInOutDBConnectionString] NVARCHAR(MAX) NULL,
  [CheckInOutUserConnectionString] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([UserID])
);
GO
CREATE TABLE [UserGroups] (
  [GroupID] INT NOT NULL,
  [Name] NVARCHAR(10) NULL,
  [Exclusive] SMALLINT NULL,
  [GroupDescription] NVARCHAR(50) NULL,
  PRIMARY KEY ([GroupID])
);
GO
CREATE TABLE [UserRoles] (
  [RoleID] NVARCHAR(50) NULL,
  [Permissions] INT NULL,
  [RoleDescription] NVARCHAR(50) NULL
);
GO
CREATE TABLE [userPermissions] (
  [PermissionsID] INT NULL,
  [Description] NVARCHAR(255) NULL
);
GO
CREATE TABLE [UserSessionLog] (
  [UserSessionID] INT NOT NULL,
  [UserID] NVARCHAR(255) NULL,
  [Logon] DATETIME NULL,
  [ComputerName] NVARCHAR(255) NULL,
  [WindowsUserName] NVARCHAR(255) NULL,
  [Logoff] DATETIME NULL,
  PRIMARY KEY ([UserSessionID])
);
GO
CREATE INDEX [ix_UserSessionLog_UserID] ON [UserSessionLog] ([UserID]);
GO
CREATE INDEX [ix_UserSessionLog_Logon] ON [UserSessionLog] ([Logon]);
GO
CREATE TABLE [UserActionLog] (
  [UserActionID] INT NOT NULL,
  [UserSessionID] INT NULL,
  [PedigreeID] INT NULL,
  [PedigreeAction] INT NULL,
  PRIMARY KEY ([UserActionID])
);
GO
CREATE INDEX [ix_UserActionLog_UserSessionID] ON [UserActionLog] ([UserSessionID]);
GO
CREATE TABLE [UserPedigreeActions] (
  [PedigreeActionID] INT NULL,
  [Description] NVARCHAR(255) NULL
);
GO
CREATE TABLE [UserQueries] (
  [QueryID] INT NOT NULL,
  [UserID] NVARCHAR(8) NULL,
  [QueryName] NVARCHAR(50) NULL,
  [QueryDescription] NVARCHAR(255) NULL,
  [Query] NVARCHAR(MAX) NULL,
  [reportLandscape] SMALLINT NULL,
  [reportShowSQL] SMALLINT NULL,
  [reportFieldPositions] NVARCHAR(MAX) NULL,
  PRIMARY KEY ([QueryID])
);
GO
INSERT INTO [DatabaseInformation] ([DBVersion], [OriginalDateFormat]) VALUES (N'1.42', 4);
INSERT INTO [InformationSources] ([InformationSourceID], [Name]) VALUES (0, N'Individual Records only');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (0, N'None');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (1, N'Opened pedigree');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (2, N'Saved metafile');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (3, N'Saved JPEG');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (4, N'Saved bitmap');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (5, N'Copied pedigree');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (6, N'Exported GEDCOM');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (7, N'Updated pedigree');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (8, N'Printed pedigree');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (9, N'Created pedigree');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (10, N'Checked out');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (11, N'Checked in');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (12, N'Copied out');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (13, N'Copied in');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (14, N'Exported anonymous GEDCOM');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (15, N'E-mailed');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (16, N'Enciphered');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (17, N'Saved PNG');
INSERT INTO [UserPedigreeActions] ([PedigreeActionID], [Description]) VALUES (18, N'Opened without password');
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (0, N'clearSymbol', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (1, N'mNormal', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (2, N'qUR', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (3, N'qLR', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (4, N'qLL', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (5, N'qUL', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (6, N'ePlus', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (7, N'eMinus', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (8, N'eO', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (9, N'eHearsay', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (10, N'eCarrier', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (11, N'eQuery', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (12, N'eSideBar', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (13, N'eBarAbove', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (14, N'eCross', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (15, N'eX', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (16, N'eCrossAbove', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (17, N'stAffected', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (18, N'eHalfLeft', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (19, N'eHalfRight', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (20, N'eV', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (21, N'eI', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (22, N'eQuestion', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (23, N'ePresymptomatic', 0);
INSERT INTO [SymbolNames] ([SymbolID], [SymbolName], [analysisTag]) VALUES (24, N'eFilledSymbol', 0);
INSERT INTO [TestKinds] ([TestKindID], [TestDescription]) VALUES (1, N'Positive or negative');
INSERT INTO [TestKinds] ([TestKindID], [TestDescription]) VALUES (2, N'Numeric value');
INSERT INTO [TestKinds] ([TestKindID], [TestDescription]) VALUES (3, N'Described outcome');
INSERT INTO [TestKinds] ([TestKindID], [TestDescription]) VALUES (4, N'Other positive or negative');
INSERT INTO [GeneticMarkers] ([MarkerID], [MarkerName], [Chromosome], [Rank]) VALUES (-2, N'HapBar', N'0', 0);
INSERT INTO [UserRoles] ([RoleID], [Permissions], [RoleDescription]) VALUES (N'Admin', 44, N'Administrator');
INSERT INTO [UserRoles] ([RoleID], [Permissions], [RoleDescription]) VALUES (N'Editor', 12, N'Editor');
INSERT INTO [UserRoles] ([RoleID], [Permissions], [RoleDescription]) VALUES (N'Reader', 4, N'Reader');
INSERT INTO [UserRoles] ([RoleID], [Permissions], [RoleDescription]) VALUES (N'Group editor', 3, N'Group editor');
INSERT INTO [UserRoles] ([RoleID], [Permissions], [RoleDescription]) VALUES (N'Group reader', 1, N'Group reader');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (1, N'Group reader');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (2, N'Group editor');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (4, N'Reader');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (8, N'Editor');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (16, N'Users list read only');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (32, N'Administrator');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (64, N'Check pedigrees in and out');
INSERT INTO [userPermissions] ([PermissionsID], [Description]) VALUES (128, N'Settings imposed by the administrator');
INSERT INTO [Users] ([UserID], [Name], [Role], [Permissions], [GroupMembership], [Deleted], [Password]) VALUES (N'admin', N'Administrator', N'Admin', 44, NULL, 0, N'pbkdf2-sha256$600000$pajGcik91hOq9H+ytUcldg==$YoSjjlEYBm9BydKYhc1Xq3QRb26Bu5JIOTKO9/MefFU=');
-- The user database
CREATE TABLE [Tumours] (
  [AccessionNo] INT NULL,
  [PedigreeID] INT NULL,
  [BrCaGrade] INT NULL,
  [ERDone] SMALLINT NULL,
  [PRDone] SMALLINT NULL,
  [ERResult] SMALLINT NULL,
  [PRResult] SMALLINT NULL
);
GO
CREATE TABLE [extMenu] (
  [ID] INT NULL,
  [MacroName] NVARCHAR(255) NULL
);
GO
CREATE TABLE [extLetterData] (
  [firstID] INT NULL
);
GO
