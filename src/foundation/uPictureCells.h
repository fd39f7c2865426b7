#pragma once

#include <QPicture>

#include <cstddef>
#include <vector>

/**
 * A recorded picture cut once into the parts that meet each cell of a grid: a print of many
 * pages plays on each page only what it may show, instead of the whole drawing once per page.
 *
 * Each part is a picture of its own, in the picture's coordinates and resolution, holding the
 * whole picture's drawing operations that may touch its cell (with their pens, brushes, fonts,
 * transforms and clips), in their order. Played with the cell's area as its clip, it paints what
 * the whole picture paints there. An operation that crosses the line between cells is in both.
 */
class TPictureCells
{
public:
    /**
     * Cuts the picture along the columns' left edges and the rows' top edges (ascending, in
     * the picture's pixels). The first column and row also take what lies before them, the last
     * ones reach to the right and the bottom without end.
     */
    TPictureCells(const QPicture &picture, std::vector<int> lefts, std::vector<int> tops);

    std::size_t columns() const { return fLefts.size(); }
    std::size_t rows() const { return fTops.size(); }
    /** The part of the cell in the column and row (from 0). */
    const QPicture &cell(std::size_t column, std::size_t row) const;

    /**
     * Whether the picture cut so would put anything in each cell, row by row: the cells an
     * operation may touch, as the parts take them, without recording the parts.
     */
    static std::vector<bool> touchedCells(const QPicture &picture,
                                          const std::vector<int> &lefts,
                                          const std::vector<int> &tops);

private:
    std::vector<int> fLefts;
    std::vector<int> fTops;
    std::vector<QPicture> fCells; // row by row
};
