#pragma once

// The exports of the add-ons library ("libQZAddOns.so" in the main library's folder), declared
// once for both sides: the main library resolves them by name, the add-ons library defines them.
// Texts are UTF-16 and end with a zero unit; the buffers the caller passes hold
// kAddOnsBufferUnits units.

#include <cstdint>

inline constexpr int kAddOnsBufferUnits = 1024;

extern "C" {

/** Shows the stored drawings of a family: the connection string, the family number, its id. */
void ShowSnapshots(const char16_t *connection,
                   const char16_t *pedigreeNumber,
                   std::int32_t pedigreeID);
using TShowSnapshots = void (*)(const char16_t *, const char16_t *, std::int32_t);

/** Lists the letter templates of `folder` into `items`: name ";" number ";" for each. */
void LetterMenuItems(const char16_t *folder, char16_t *items);
using TLetterMenuItems = void (*)(const char16_t *, char16_t *);

/**
 * Fills letter `letterNumber` with `data` (the individual's details) and saves it; `folder` comes
 * in as the folder to save to and goes back as the one the user chose.
 */
void fillLetter(std::int32_t letterNumber, const char16_t *data, char16_t *folder);
using TFillLetter = void (*)(std::int32_t, const char16_t *, char16_t *);
}
