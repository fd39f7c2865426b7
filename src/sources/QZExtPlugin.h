#pragma once

/*
 * The contract between the main library and its external-source plug-ins, for plug-ins written
 * in C11 or C++. A plug-in is a shared library named "libQZExt*.so" in the main library's
 * folder; it exports up to three routines by these names, with C linkage and the platform's one
 * calling convention:
 *
 *   externalSourceName  names the source for the launcher's menu; without it the plug-in has no
 *                       menu entry (it still takes its input-type code);
 *   getDllData          delivers one or more families (the family reply);
 *   getMarkerData       delivers marker definitions and alleles (the marker reply); needed only
 *                       by a plug-in whose family reply announces markers.
 *
 * Strings are UTF-16 in char16_t units of the machine's byte order. The main library owns every
 * buffer; it fills the reply buffer with zero units before getDllData, and getMarkerData writes
 * over the same buffer from its start without it being cleared again.
 *
 * A reply is a run of zero-terminated strings from the start of the buffer, read in order; a
 * number is written in decimal. The whole reply, terminators included, must fit into
 * QZEXT_REPLY_LENGTH units: the main library stops with an error at the first string without a
 * terminator inside the buffer, and at a count that the rest of the buffer cannot hold.
 *
 * Family reply:
 *   1  number of files F (a text that is no number counts as 1; 0 or less: no file block)
 *   then F file blocks, each:
 *   2  number prompt flag: 0 cancels the whole load; any other number asks the user for the
 *      pedigree number (a text that is no number counts as 0)
 *   3  marker kind: "0" none; any other text: getMarkerData is called after the last file;
 *      "2": haplotypes are built afterwards as well
 *   4  the family's number in the outside source
 *   5  row count R (no number: 0)
 *   6  values per row V, QZEXT_ROW_VALUES for the full field list (no number: 0)
 *   7  date mask: the letters d, m and y at the places of the date's characters ("yyyymmdd")
 *   8  the value of the sex column that marks a woman; may be empty
 *   9  R x V values, row after row; the positions are QZEXT_POS_...; an empty value leaves its
 *      field as it is, and values from position QZEXT_ROW_VALUES on are ignored
 *
 * Marker reply:
 *   1  number of markers M
 *   2  M definitions: chromosome "|" name, optionally followed by U+00AC and the provenance
 *   3  number of individuals N
 *   4  N blocks: the individual's "IndividualID", then two alleles (decimal) per marker, in the
 *      order of the definitions
 *
 * Rules for a plug-in:
 *   - No exception, C++ or other, leaves an export: each catches everything and answers with
 *     its failure value (0 from getDllData).
 *   - No pointer passed in is kept after the export returns.
 *   - The settings file named by `settingsFile` is the user's own settings file: the plug-in
 *     reads and writes only its own section of it. The main library writes the file out before
 *     each call and reads it back after.
 *   - The plug-in may show its own modal dialogs during a call.
 *   - A library that made objects which cannot be torn down (a GUI toolkit's, say) is safe:
 *     the main library never unmaps a plug-in, it only releases its handle after each call.
 */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define QZEXT_EXPORT __attribute__((visibility("default")))
#else
#define QZEXT_EXPORT
#endif

/** Units of the name buffer passed to externalSourceName, its terminator included. */
#define QZEXT_NAME_LENGTH 256
/** Units of the reply buffer passed to getDllData and getMarkerData, terminators included. */
#define QZEXT_REPLY_LENGTH 1048576
/** Values of a full row of the family reply. */
#define QZEXT_ROW_VALUES 42

/** The input-type code of the first plug-in file found; each later file takes the next one. */
#define QZEXT_FIRST_CODE 527

/** Positions of the values in a row of the family reply (the first value is position 0). */
enum QZExtRowPosition {
    QZEXT_POS_PEDIGREE_ID = 0,       /* "Pedigree ID": not used */
    QZEXT_POS_INDIVIDUAL_ID = 1,     /* "IndividualID": names the individual; comes first */
    QZEXT_POS_FIRST_NAME = 2,        /* "First name" */
    QZEXT_POS_LAST_NAME = 3,         /* "Last name" */
    QZEXT_POS_MAIDEN_NAME = 4,       /* "Maiden name" */
    QZEXT_POS_PREVIOUS_NAME = 5,     /* "Previous name" */
    QZEXT_POS_NICKNAME = 6,          /* "Nickname": the known-as name */
    QZEXT_POS_SEX = 7,               /* "Sex": the female value, else by the first letter */
    QZEXT_POS_DATE_OF_BIRTH = 8,     /* "Date of birth", through the date mask */
    QZEXT_POS_DATE_OF_DEATH = 9,     /* "Date of death", through the date mask; deceased */
    QZEXT_POS_CURRENT_AGE = 10,      /* "Current age", kept as given */
    QZEXT_POS_FATHER_ID = 11,        /* "Father's ID": the father's IndividualID */
    QZEXT_POS_MOTHER_ID = 12,        /* "Mother's ID": the mother's IndividualID */
    QZEXT_POS_DIAGNOSIS = 13,        /* "Diagnosis": the first diagnosis's disease name */
    QZEXT_POS_AGE_AT_DIAGNOSIS = 14, /* "Age at diagnosis" */
    QZEXT_POS_HEALTH_NUMBER = 15,    /* "Social security no." */
    QZEXT_POS_ADOPTION_STATUS = 16,  /* "Adoption status": not used */
    QZEXT_POS_IS_DEAD = 17,          /* "Is dead": not used */
    QZEXT_POS_ETHNICITY = 18,        /* "Ethnicity": not used */
    QZEXT_POS_ADDITIONAL = 19,       /* "Additional details": replaces the additional information */
    QZEXT_POS_FULL_NAME = 20,        /* "Full name": first names, a blank, the last name */
    QZEXT_POS_KENNI = 21,            /* "Kenni": ids, health number and (day month year) birth */
    QZEXT_POS_TWIN_NUMBER = 22,      /* "Twin number": twin id is the number - 1 */
    QZEXT_POS_COMMENT = 23,          /* "Comment": one more line of the comment */
    QZEXT_POS_ICD10 = 24,            /* "ICD10 code" of the first diagnosis */
    QZEXT_POS_DATE_OF_DIAGNOSIS = 25, /* "Date of diagnosis" of the first diagnosis */
    /* Diagnoses 2 to 5: four values each, in the order name, age, ICD10 code, date. */
    QZEXT_POS_DIAGNOSIS_2 = 26,
    QZEXT_POS_DIAGNOSIS_3 = 30,
    QZEXT_POS_DIAGNOSIS_4 = 34,
    QZEXT_POS_DIAGNOSIS_5 = 38
};

#ifdef __cplusplus
extern "C" {
#endif

/** Writes the source's display name, zero-terminated, into `name` (QZEXT_NAME_LENGTH units). */
typedef void (*QZExtSourceNameFunction)(char16_t *name);
/**
 * Writes the family reply into `reply` (`replyLength` units, all zero) and answers non-zero
 * when families were delivered, 0 when nothing was (the user cancelled, say).
 * `settingsFile` is the full path of the user's settings file, zero-terminated.
 */
typedef uint8_t (*QZExtFamilyFunction)(char16_t *reply,
                                       int32_t replyLength,
                                       const char16_t *settingsFile);
/** Writes the marker reply over `reply` (QZEXT_REPLY_LENGTH units) from its start. */
typedef void (*QZExtMarkerFunction)(char16_t *reply, const char16_t *settingsFile);

/* The exports as a plug-in defines them; the main library binds them by name. */
QZEXT_EXPORT void externalSourceName(char16_t *name);
QZEXT_EXPORT uint8_t getDllData(char16_t *reply, int32_t replyLength, const char16_t *settingsFile);
QZEXT_EXPORT void getMarkerData(char16_t *reply, const char16_t *settingsFile);

#define QZEXT_SOURCE_NAME_SYMBOL "externalSourceName"
#define QZEXT_FAMILY_SYMBOL "getDllData"
#define QZEXT_MARKER_SYMBOL "getMarkerData"

#ifdef __cplusplus
}
#endif
