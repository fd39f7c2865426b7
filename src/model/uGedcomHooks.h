#pragma once

#include <QString>

#include <functional>

class TPedigree;

/**
 * The GEDCOM writer as the model reaches it: the open library puts the sources' writer in
 * place (`TScopedInstance<TGedcomWriter>`), since it needs the window's layout to find the
 * families. `write` throws std::runtime_error with the reason when the file is not written.
 */
struct TGedcomWriter
{
    std::function<void(TPedigree &pedigree,
                       const QString &fileName,
                       int itemIndex,
                       bool anonymous,
                       bool toOrvane)>
        write;
};

/**
 * The hand-over to the earlier pedigree program as the model reaches it, put in place by the
 * open library (`TScopedInstance<TOrvaneHandOver>`). `send` throws std::runtime_error when the
 * file is not written; a missing program window is told to the user and is no failure.
 */
struct TOrvaneHandOver
{
    std::function<void(TPedigree &pedigree, int diseaseIndex, int nIsolated)> send;
};
