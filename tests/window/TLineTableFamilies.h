#pragma once

// The families of the line test's table: each builds itself into an empty pedigree, to be laid
// out and drawn by the test that takes it.

#include <functional>
#include <vector>

class TPedigree;

/** A family of the table: its name and how it is built. */
struct TClearCase
{
    const char *name;
    std::function<void(TPedigree &)> build;
};

/** A family of distant relatives, whose partners stand rows apart. */
struct TDistantCase
{
    const char *name;
    std::function<void(TPedigree &)> build;
    int couplesRowsApart;              // at least, with the built-in layout
    const char *byGraphLeft = nullptr; // what GraphViz's layout of it still leaves, if anything
};

/** The small and generated families of the table, in its order. */
std::vector<TClearCase> lineTableFamilies();
/** The royal houses and the 36 generations of cousins marrying. */
std::vector<TDistantCase> distantRelativesFamilies();
