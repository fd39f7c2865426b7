#pragma once

class TPedigree;
class TSymbol;

/**
 * A small three-generation family, built in memory through the pedigree's own
 * add operations (so a recording writer installed before building sees those
 * writes; install it after, or clear it, to watch only what a test does).
 *
 *   I    George Ash (0) = Gwen Ash (1)             breast cancer at 45 (Gwen)
 *   II   Mary (2) = Peter Birch (3)   Tom (4) = Ann (5)   Rob (8) = Sue (9)
 *        Mary: ovarian cancer at 52, proband           no children
 *   III  twins Jack (6) and Jill (7) of Mary and Peter (identical, pregnancy 1);
 *        Lily Ash (10) of Rob and Sue; Jack = Lily are first cousins,
 *        consanguineous, no children. Jill is the consultand.
 *
 * Every individual has a pedigree-database id (101 + index) and an individual id
 * ("ID" + index); dates of birth are set for the living. The partnerships are
 * new (no database row), so each gains an attributes entry.
 */
struct TFixtureFamily
{
    int george = 0;
    int gwen = 1;
    int mary = 2;
    int peter = 3;
    int tom = 4;
    int ann = 5;
    int jack = 6;
    int jill = 7;
    int rob = 8;
    int sue = 9;
    int lily = 10;
    int numIndividuals = 11;
    int breastCancer = -1;  // position of the disease in the shared key
    int ovarianCancer = -1; // likewise
};

/** Builds the family into an empty pedigree and returns where everyone is. */
TFixtureFamily buildFixtureFamily(TPedigree &pedigree);
