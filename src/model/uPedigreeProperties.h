#pragma once

#include "foundation/uProperties.h"

#include <span>

class TPedigree;

/**
 * The published properties of a pedigree through which the pedigree information form binds its
 * controls by name: the texts it edits (name, PedigreeNumber, CreatedBy, Comment, ReviewBy,
 * ReviewReason); the dates and the group set are left out.
 */
std::span<const TPropertyInfo<TPedigree>> pedigreePropertyTable();
