-- Written by lineacor-server-setup --sql-files from the program's schema definition; a test
-- fails when this file differs from it.
-- MariaDB: the user database; run it in that database.
CREATE TABLE `Tumours` (
  `AccessionNo` INT NULL,
  `PedigreeID` INT NULL,
  `BrCaGrade` INT NULL,
  `ERDone` SMALLINT NULL,
  `PRDone` SMALLINT NULL,
  `ERResult` SMALLINT NULL,
  `PRResult` SMALLINT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `extMenu` (
  `ID` INT NULL,
  `MacroName` VARCHAR(255) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
CREATE TABLE `extLetterData` (
  `firstID` INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
