#!/usr/bin/env bash
# Writes the outside databases for trying the sources by hand into FOLDER:
#   FOLDER/rezuz/            the Rezuz pair ("smsData.mdb", "smsRef.mdb"), by makeFixtureDatabases
#   FOLDER/clinic.db         a clinic's own database: families, people and diagnoses
#   FOLDER/clinic-queries.txt its link file, the three queries over those tables (the find
#                            form titles its first columns number, name, id, comment)
#   FOLDER/plugin/           replies for the sample plug-in: "reply.bin" (a family of four with
#                            diagnoses and two markers), "markers.bin" (their alleles) and
#                            "reply-damaged.bin" (a row count beyond what the reply holds)
#   FOLDER/orvane3.db        the earlier program's version-3 database, by makeFixtureDatabases
#   FOLDER/gedcom/           GEDCOM files the reader refuses: "other-program.ged" (another
#                            program's style, no "_FHDR") and "damaged.ged" (bytes without a
#                            header record); and "cut-off.ged", read with a warning (no trailer)
# and prints the connection strings to give the "SMSData" and "ExternalDB" connections.
#
# With PLUGIN=1 the sample plug-in is also copied beside the build's main library, so that the
# external-source menu lists it after the next start; remove BUILD_FOLDER/src/libQZExtSample.so
# again before running the tests. With USER_SETTINGS=<the user's VantiroIniFile.ini> (the
# program closed) the plug-in's section naming the replies is added to that file; set
# DAMAGED=1 to name the damaged reply instead.
#
#   bash tests/sources/make-walkthrough-fixtures.sh FOLDER [BUILD_FOLDER, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
folder="${1:?usage: make-walkthrough-fixtures.sh FOLDER [BUILD_FOLDER]}"
build="${2:-$here/build}"
mkdir -p "$folder/rezuz"
folder="$(cd "$folder" && pwd)"

rm -f "$folder/rezuz/smsData.mdb" "$folder/rezuz/smsRef.mdb"
"$build/tests/sources/makeFixtureDatabases" rezuz "$folder/rezuz" >/dev/null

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

# The sample plug-in's replies: UTF-16 strings, each ended by a zero unit (see
# src/sources/QZExtPlugin.h for their order and the row positions).
mkdir -p "$folder/plugin"
utf16() { iconv -f UTF-8 -t UTF-16LE; }
# One row of 42 values: the individual's id, then position=value pairs.
row() {
  local -a values=()
  for ((i = 0; i < 42; i++)); do values[i]=""; done
  values[1]="$1"
  shift
  for pair in "$@"; do values[${pair%%=*}]="${pair#*=}"; done
  printf '%s\0' "${values[@]}"
}
head_of() { printf '%s\0' 1 1 1 "$1" "$2" 42 yyyymmdd F; }
{
  head_of PLG-1 4
  row S1 2=Hugh 3=Swift 7=M 8=19380412
  row S2 2=Iris 3=Swift 7=F 8=19410923 13="Breast cancer" 14=52 26="Ovarian cancer" 27=60
  row S3 2=Jill 3=Swift 7=F 8=19660101 11=S1 12=S2 13="Breast cancer" 14=41
  row S4 2=Kit 3=Swift 7=M 8=19690707 9=20150303 11=S1 12=S2
} | utf16 >"$folder/plugin/reply.bin"
{
  printf '%s\0' 2 "17|D17S855" "17|D17S1322" 4
  printf '%s\0' S1 1 2 3 4 S2 5 6 7 8 S3 1 5 3 7 S4 2 6 4 8
} | utf16 >"$folder/plugin/markers.bin"
{
  head_of PLG-2 999999
  row S1 2=Hugh 3=Swift 7=M
} | utf16 >"$folder/plugin/reply-damaged.bin"

rm -f "$folder/orvane3.db"
"$build/tests/sources/makeFixtureDatabases" orvane3 "$folder/orvane3.db" >/dev/null

mkdir -p "$folder/gedcom"
printf '%s\r\n' "0 HEAD" "1 SOUR OTHERPROG" "1 CHAR UTF-8" "0 @I1@ INDI" "1 NAME Ruth /Hale/" \
  "1 SEX F" "0 TRLR" >"$folder/gedcom/other-program.ged"
printf '%s\r\n' "0 HEAD" "1 SOUR Lineacor" "1 _FHDR" "0 @I1@ INDI" "1 NAME Ruth /Hale/" \
  "1 SEX F" "1 BIRT" "2 DATE 12 MAR 1919" >"$folder/gedcom/cut-off.ged"
{ printf '\x00\x9c\xffPK'; head -c 200 /dev/zero; printf '1 _FHDR\r\n0 @I1@ INDI\r\n'; } \
  >"$folder/gedcom/damaged.ged"

if [[ "${PLUGIN:-}" == 1 ]]; then
  cp "$build/tests/sources/plugin/plugins/libQZExtSample.so" "$build/src/"
  echo "Plug-in:    $build/src/libQZExtSample.so (remove it before running the tests)"
fi
if [[ -n "${USER_SETTINGS:-}" ]]; then
  reply="$folder/plugin/reply.bin"
  [[ "${DAMAGED:-}" == 1 ]] && reply="$folder/plugin/reply-damaged.bin"
  text=""
  [[ -f "$USER_SETTINGS" ]] && text="$(iconv -f UTF-16 -t UTF-8 "$USER_SETTINGS" | tr -d '\r' |
    awk '/^\[/{keep = ($0 != "[Sample plug-in]")} keep')"
  {
    printf '\xFF\xFE'
    { [[ -n "$text" ]] && printf '%s\n' "$text"
      printf '[Sample plug-in]\nReply file=%s\nMarker file=%s\n' "$reply" "$folder/plugin/markers.bin"
    } | sed 's/$/\r/' | utf16
  } >"$USER_SETTINGS.new"
  mv "$USER_SETTINGS.new" "$USER_SETTINGS"
  echo "Settings:   [Sample plug-in] in $USER_SETTINGS names $reply"
fi

echo "SMSData:    Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$folder/rezuz/smsData.mdb"
echo "ExternalDB: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$folder/clinic.db"
echo "Link file:  $folder/clinic-queries.txt"
echo "Orvane3DB:  Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$folder/orvane3.db"
