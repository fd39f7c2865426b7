#pragma once

#include "foundation/uPresenter.h"
#include "model/uHideMatchForms.h"

class TPedigree;

/**
 * A match form that lines up the first individual of each family, counting its showings; it
 * answers `answer` (Cancel: the user stops the append).
 */
class TLineUpFirst final : public IMatchGenerationsForm
{
public:
    int showMatchGenerations(TPedigree &, TPedigree &, int &base, int &added) override
    {
        ++shown;
        base = added = 0;
        return answer;
    }
    int shown = 0;
    int answer = mrOk;
};
