#!/usr/bin/env bash
# Writes the outside databases for trying the sources by hand into FOLDER:
#   FOLDER/rezuz/            the Rezuz pair ("smsData.mdb", "smsRef.mdb"), by makeRezuzPair
#   FOLDER/clinic.db         a clinic's own database: families, people and diagnoses
#   FOLDER/clinic-queries.txt its link file, the three queries over those tables (the find
#                            form titles its first columns number, name, id, comment)
# and prints the connection strings to give the "SMSData" and "ExternalDB" connections.
#
#   bash tests/sources/make-walkthrough-fixtures.sh FOLDER [BUILD_FOLDER, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
folder="${1:?usage: make-walkthrough-fixtures.sh FOLDER [BUILD_FOLDER]}"
build="${2:-$here/build}"
mkdir -p "$folder/rezuz"
folder="$(cd "$folder" && pwd)"

rm -f "$folder/rezuz/smsData.mdb" "$folder/rezuz/smsRef.mdb"
"$build/tests/sources/makeRezuzPair" "$folder/rezuz" >/dev/null

rm -f "$folder/clinic.db"
sqlite3 "$folder/clinic.db" <<'SQL'
CREATE TABLE Families (FamNo TEXT, FamID INTEGER, FamName TEXT, Remarks TEXT);
INSERT INTO Families VALUES ('F-7', 70, 'Stone', 'Seen 2024'), ('A-1', 10, 'Ash', NULL),
  ('O''Neil', 20, 'O''Neil', NULL);
CREATE TABLE People (PersonID INTEGER, FamID INTEGER, Father, Mother, Gender TEXT, Given TEXT,
  Family TEXT, Spouse1, Spouse2, Born TEXT, Note TEXT);
INSERT INTO People VALUES
  (1, 70, NULL, NULL, 'M', 'Adam', 'Stone', 2, NULL, '1940-03-02', 'from the clinic'),
  (2, 70, NULL, NULL, 'F', 'Beth', 'Stone', 1, NULL, '1942-11-20', NULL),
  (3, 70, 1, 2, 'F', 'Cara', 'Stone', NULL, NULL, '1968-05-04', NULL),
  (4, 70, 1, 2, 'M', 'Dan', 'Stone', NULL, NULL, '1971-09-30', NULL),
  (11, 10, NULL, NULL, 'F', 'Ivy', 'Ash', NULL, NULL, '1950-01-01', NULL);
CREATE TABLE Diagnoses (RowNo INTEGER, PersonID INTEGER, FamID INTEGER, Disease TEXT, Age);
INSERT INTO Diagnoses VALUES (1, 3, 70, 'Breast cancer', 44), (2, 2, 70, 'Ovarian cancer', 61);
SQL

printf '%s\r\n' "Clinic Records" \
  "extPedigrees" \
  "SELECT FamNo AS pedigreeNumber, FamName AS pedigreeName," \
  "  FamID AS pedigreeDBID, Remarks AS Comments" \
  "FROM Families" \
  "-- one family when a number is typed" \
  "WHERE FamNo = :famID" \
  "ORDER BY FamNo;" \
  "end" \
  "extIndividuals" \
  "SELECT PersonID AS indDBID, Father AS fatherID, Mother AS motherID, Gender AS sex," \
  "  Given AS FirstName, Family AS LastName, Spouse1 AS firstSpouse," \
  "  Spouse2 AS secondSpouse, Born AS DOB, Note AS AddInfo" \
  "FROM People WHERE FamID = :pedID ORDER BY PersonID" \
  "end" \
  "extDiseaseStatus" \
  "SELECT PersonID AS indDBID, Disease AS DiseaseName, Age AS AgeDiag" \
  "FROM Diagnoses WHERE FamID = :pedID ORDER BY RowNo" \
  "end" >"$folder/clinic-queries.txt"

echo "SMSData:    Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$folder/rezuz/smsData.mdb"
echo "ExternalDB: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$folder/clinic.db"
echo "Link file:  $folder/clinic-queries.txt"
