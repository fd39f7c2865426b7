/*
 * Keeps the look-ups installed from construction to destruction through the fInPlace member.
 */
#include "TFakeLookups.h"

TFakeLookups::TFakeLookups()
    : fInPlace(*this)
{}

TFakeLookups::~TFakeLookups() = default;
