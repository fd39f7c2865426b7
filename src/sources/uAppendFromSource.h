#pragma once

class TPedigreeSources;

namespace sources {

/**
 * A source's append action: the source reads a family of the input type into a temporary
 * pedigree (appending), and only a read that answered 0 or more is appended to the source's
 * base pedigree, the window's family, which is told. Nothing without a base pedigree or the
 * window's append host. The source's base pedigree stays the window's family. The diseases the
 * read brings to the key are held back: stored with the family when it joins, else taken off.
 */
void appendFromSource(TPedigreeSources &source, int inputType);

} // namespace sources
