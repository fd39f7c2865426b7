#pragma once

#include "foundation/uEnumerations.h"

class TPedigree;
class TRelationship;
class TSymbol;

/**
 * Twins and the other members of a multiple pregnancy are born of the same parents: when the
 * child no longer has the parents formerMum and formerDad (indexes, -1 for none), the members
 * of its pregnancy that still have them take the child's parents, written, hidden ones too.
 * The visible ones join the partnership given, or else the couple's partnership when it has one.
 */
void coTwinsFollow(TPedigree &pedigree,
                   const TSymbol &child,
                   int formerMum,
                   int formerDad,
                   TRelationship *relationship = nullptr);

/**
 * Whether the sexes alone make the first of two partners the mother: she is a woman and the
 * other is not, or the other is a man and she is not. Two women, two men, or two of whom
 * neither is known, are not told apart by their sexes.
 */
bool sexesMakeMother(eSexes first, eSexes second);
