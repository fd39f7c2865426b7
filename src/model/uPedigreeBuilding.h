#pragma once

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
