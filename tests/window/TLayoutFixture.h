#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uPedigreeGraph.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>

/** The automatic layout asks dot for its graph while it lives. */
struct TDotLayoutInstalled
{
    TFreshInstance<TStructuredPedigree::TPlainLayoutSource> source{
        TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList}};
};

/** One individual of a fixture family: sex and parent indices (-1 for none). */
struct TPerson
{
    eSexes sex = female;
    int mum = -1;
    int dad = -1;
};

/**
 * One grid unit of 10 pixels for both the symbol radius and the separation unit, a horizontal
 * separation of 6 and a vertical one of 12, at scale 1.
 */
inline void useTenPixelGrid(TViewAttributes &settings)
{
    settings.setResolution(254, 254);
    settings.setScaling(1.0f);
    settings.setHalfSymWidth(100);
    settings.setSeparationUnits(100);
    settings.setHorizontalSeparation(6);
    settings.setVerticalSeparation(12);
}

/**
 * Settings in which one grid unit is 10 pixels for both the symbol radius and the
 * separation unit (col 6 stands at x 60), with a horizontal separation of 6 and a vertical
 * one of 12: the generation tolerance with overlap allowed is then 60 pixels.
 */
class LayoutFixture : public ::testing::Test
{
protected:
    LayoutFixture()
    {
        useTenPixelGrid(fSettings);
        setDrawingOrigin(0, 0);
    }

    ~LayoutFixture() override { fPedigree.FreeObjects(); }

    void build(std::initializer_list<TPerson> people)
    {
        for (const TPerson &person : people) {
            TSymbol *symbol = fPedigree.addSymbol();
            symbol->setSex(person.sex);
            symbol->setMumID(person.mum);
            symbol->setDadID(person.dad);
        }
    }

    TSymbol &sym(int idx) { return *fPedigree.getSymbol(idx); }

    /** Puts symbol idx at grid column col and row row (10 pixels a unit). */
    void place(int idx, int col, int row)
    {
        sym(idx).setCol(col);
        sym(idx).setRow(row);
    }

    /** Generations as "ids of the first|ids of the second|...", each left to right. */
    static QString rows(const TStructuredPedigree &structure)
    {
        QStringList out;
        const TGenerationList &generations = structure.generationList();
        for (int g = 0; g < generations.Count(); ++g) {
            QStringList ids;
            const TIndList &inds = generations.GetItems(g)->inds;
            for (int i = 0; i < inds.Count(); ++i)
                ids << QString::number(inds.GetItems(i)->ID);
            out << ids.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char('|'));
    }

    /** Each family as "mum+dad:kids", in list order. */
    static QStringList familiesOf(const TStructuredPedigree &structure)
    {
        QStringList out;
        for (int f = 0; f < structure.numFamilies(); ++f) {
            const TFamily &fam = *structure.family(f);
            QStringList kids;
            for (int kid : fam.kids())
                kids << QString::number(kid);
            out << QStringLiteral("%1+%2:%3")
                       .arg(fam.Mum)
                       .arg(fam.Dad)
                       .arg(kids.join(QLatin1Char(',')));
        }
        return out;
    }

    TFreshInstance<TIndRelsList> fRels;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
};
