#!/bin/sh
# The test host's --risk option on a stored family: a grandmother, her daughter and her
# granddaughter with colorectal cancer at 60, 48 and 45, and the grandmother's other daughter
# with endometrial cancer at 52. The granddaughter is the proband.
# Arguments: the host, the main library, a folder of the test's own.
set -eu
host=$1
library=$2
root=$3
rm -rf "$root"
mkdir -p "$root"
export QT_QPA_PLATFORM=offscreen HOME="$root/home" XDG_DATA_HOME="$root/data" \
    XDG_CONFIG_HOME="$root/config" LINEACOR_COMMON_DATA="$root/common/"

# The first run makes the databases.
"$host" "$library" >"$root/first.txt"
sqlite3 "$root/common/Lineacor/PedigreeDatabase.mdb" <<'SQL'
INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, PedigreeName, NumberSystem, Author,
    PedigreeSize, IsInUse, LockedBy)
VALUES (9001, 'RISK-1', 'Risk', 0, 'GEDCOMuser', 6, 0, 'Nil');
INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, IndividualGender,
    IndividualState, Age, DadID, MumID, Forenames, Surname, NumIndividualsRepresented, Proband,
    ProbandPos, Visible, HideInfo, DeletionNum, pX, pY, PregnancyNumber, TwinID, lockToSymbol)
VALUES (9001, 9001, '1', 1, 0, 80, -1, -1, 'Grace', 'Host', 1, 0, 0, -1, 0, -1, 15, 4, -1, -1, -1),
       (9002, 9001, '2', 0, 0, 82, -1, -1, 'George', 'Host', 1, 0, 0, -1, 0, -1, 21, 4, -1, -1, -1),
       (9003, 9001, '3', 1, 0, 58, 1, 0, 'Diana', 'Host', 1, 0, 0, -1, 0, -1, 18, 16, -1, -1, -1),
       (9004, 9001, '4', 0, 0, 60, -1, -1, 'Henry', 'Host', 1, 0, 0, -1, 0, -1, 12, 16, -1, -1, -1),
       (9005, 9001, '5', 1, 0, 55, 1, 0, 'Sarah', 'Host', 1, 0, 0, -1, 0, -1, 24, 16, -1, -1, -1),
       (9006, 9001, '6', 1, 0, 50, 3, 2, 'Paula', 'Host', 1, 1, 0, -1, 0, -1, 15, 28, -1, -1, -1);
INSERT INTO Manifestations (ManifestationID, Name, Colour, Pattern, NumTimesCanBeAffected,
    areMalesAffected, areFemalesAffected)
VALUES (9001, 'Host colorectal cancer', 255, 0, 2, 1, 1),
       (9002, 'Host endometrial cancer', 65280, 0, 1, 0, 1);
INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (9001, 351), (9002, 352);
INSERT INTO PedigreeManifestations (PedigreeID, ManifestationID) VALUES (9001, 9001), (9001, 9002);
INSERT INTO IndividualManifestations (InternalIndividualID, ManifestationID, AgeOfOnset1)
VALUES (9001, 9001, 60), (9003, 9001, 48), (9006, 9001, 45), (9005, 9002, 52);
SQL

failures=0
# Runs the host with the arguments and checks that each expected line is printed whole.
expect() {
    name=$1
    shift
    out="$root/$name.txt"
    "$host" "$library" --risk "$@" </dev/null >"$out" 2>"$root/$name.err" || true
    while IFS= read -r line; do
        if ! grep -qxF -- "$line" "$out"; then
            echo "$name: missing line \"$line\"; printed:"
            cat "$out" "$root/$name.err"
            failures=$((failures + 1))
        fi
    done
}

# Wijnen: mean age (60 + 48 + 45) / 3 = 51; v2 1 (endometrial); v3 1, the daughter having an
# affected parent and child, with 48 below 50; logit 1.4 - 5.1 + 1.7 + 2.4 = 0.4,
# risk e^0.4 / (1 + e^0.4) = 0.598688.
expect wijnen wijnen RISK-1 <<'LINES'
Family number RISK-1
  Calculations for Paula Host [5]
age = 51.00; v2 =  1.00; v3 =  1.00; risk =  0.598688
risk wijnen: done
LINES

# The predictions for Paula: her mother (first-degree) at 48, grandmother (second) at 60, aunt
# (second) endometrial at 52. Edinburgh o = 1.39 x 0.89^45 x 46.26 (young) = 0.33945, 0.2534.
# PREMM s = -3.87 + 1.33 + 0.951 + 0.4755 + 0.482 - 0.358 x (0 + 3 + 15) / 10 - 0.293 x 7 / 10
# = -1.481, 0.1853. Marsden: NCRC 3, NENDOCA 1, MEANAGE 205 div 4 = 51, AMSPOS 1 (v3);
# m = 0.97 + 1.02 + 1.3 + 1.15 - 4.335 = 0.105, 0.5262; a = 1.07 + 1.37 + 1.68 - 3.57 = 0.55,
# 0.6341. Wijnen: the risk text.
expect mmr mmr RISK-1 <<'LINES'
  Predictions for Paula Host [5]
Edinburgh (Farquell et al NEJM 2006;354:2751) :-
  carrier probability = 0.2534
Harvard PREMM (Dunstel et al JAMA 2006;296:1469) :-
  carrier probability = 0.1853
Marsden Amsterdam plus (Corvish et al JCO  4934-4943) :-
  carrier probability = 0.5262
          alternative = 0.6341
Wijnen (Leiden) calculation :-
                  0.598688
risk mmr: done
LINES

# Henry, chosen by index, has none of the proband's cancers: no predictions.
expect mmr-henry mmr RISK-1 3 <<'LINES'
  Predictions for Henry Host [3]
  none: the individual has no colorectal, endometrial or Bethesda other cancer and no colorectal adenoma
risk mmr: done
LINES

# An unknown model is refused before anything is loaded.
if "$host" "$library" --risk brca RISK-1 >"$root/unknown.txt" 2>&1; then
    echo "unknown model: accepted"
    failures=$((failures + 1))
fi
exit $failures
