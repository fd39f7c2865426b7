#include "TFakeLookups.h"

TFakeLookups::TFakeLookups()
    : fFormer(setModelLookups(this))
{}

TFakeLookups::~TFakeLookups()
{
    setModelLookups(fFormer);
}
