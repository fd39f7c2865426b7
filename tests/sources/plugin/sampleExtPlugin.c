/*
 * A sample external-source plug-in, built several times with different exports (see
 * CMakeLists.txt). It answers from files named in its own section of the user's settings file:
 *
 *   [Sample plug-in]
 *   Reply file=<path>    the family reply: the file's bytes are copied into the reply buffer as
 *                        they stand (UTF-16 units of this machine), cut at the buffer's end
 *   Marker file=<path>   the marker reply, the same way
 *   Delivered=0          getDllData answers 0 even after writing the reply
 *
 * Without a readable reply file getDllData writes nothing and answers 0. When its section is
 * the last one of the file, each call appends "Last call=<export>" to it, so that the host can
 * see what a plug-in writes into its own section.
 */

#include "sources/QZExtPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QZEXT_SAMPLE_SECTION
#define QZEXT_SAMPLE_SECTION "Sample plug-in"
#endif

/* The settings file's text as UTF-8 (it is written as UTF-16 LE with a byte-order mark). */
typedef struct
{
    char *text;
    int utf16;
} SettingsText;

static size_t utf16ToUtf8(const char16_t *units, size_t count, char *out)
{
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00
            && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xC0 | (c >> 6));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = (char)(0xE0 | (c >> 12));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[n++] = (char)(0xF0 | (c >> 18));
            out[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
    return n;
}

static char *pathOf(const char16_t *path)
{
    size_t count = 0;
    while (path[count])
        ++count;
    char *out = malloc(count * 4 + 1);
    if (out)
        utf16ToUtf8(path, count, out);
    return out;
}

static unsigned char *readWhole(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    unsigned char *bytes = NULL;
    if (fseek(file, 0, SEEK_END) == 0) {
        const long length = ftell(file);
        if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
            bytes = malloc((size_t)length + 1);
            if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
                free(bytes);
                bytes = NULL;
            }
            if (bytes)
                *size = (size_t)length;
        }
    }
    fclose(file);
    return bytes;
}

static SettingsText readSettings(const char *path)
{
    SettingsText settings = {NULL, 0};
    size_t size = 0;
    unsigned char *bytes = readWhole(path, &size);
    if (!bytes)
        return settings;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        const size_t count = (size - 2) / 2;
        char16_t *units = malloc((count + 1) * sizeof(char16_t));
        settings.text = malloc(count * 4 + 1);
        if (units && settings.text) {
            for (size_t i = 0; i < count; ++i)
                units[i] = (char16_t)(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
            utf16ToUtf8(units, count, settings.text);
            settings.utf16 = 1;
        }
        free(units);
        free(bytes);
    } else {
        bytes[size] = 0;
        settings.text = (char *)bytes;
    }
    return settings;
}

static int sameText(const char *a, size_t length, const char *b)
{
    if (strlen(b) != length)
        return 0;
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char)(y - 'A' + 'a');
        if (x != y)
            return 0;
    }
    return 1;
}

/* The value of a key of the sample's section (a copy to free), or NULL. `last` is set when the
 * section is the last one of the file. */
static char *sectionValue(const char *text, const char *key, int *last)
{
    char *found = NULL;
    int inSection = 0;
    if (last)
        *last = 0;
    const char *line = text;
    while (line && *line) {
        const char *end = strchr(line, '\n');
        size_t length = end ? (size_t)(end - line) : strlen(line);
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (length >= 2 && line[0] == '[' && line[length - 1] == ']') {
            inSection = sameText(line + 1, length - 2, QZEXT_SAMPLE_SECTION);
            if (last)
                *last = inSection;
        } else if (inSection && !found) {
            const char *equals = memchr(line, '=', length);
            if (equals && sameText(line, (size_t)(equals - line), key)) {
                const size_t valueLength = length - (size_t)(equals - line) - 1;
                found = malloc(valueLength + 1);
                if (found) {
                    memcpy(found, equals + 1, valueLength);
                    found[valueLength] = 0;
                }
            }
        }
        line = end ? end + 1 : NULL;
    }
    return found;
}

/* Copies a file's bytes into the buffer as UTF-16 units; 0 when it cannot be read. */
static int copyReply(const char *path, char16_t *reply, size_t units)
{
    size_t size = 0;
    unsigned char *bytes = readWhole(path, &size);
    if (!bytes)
        return 0;
    size_t count = size / 2;
    if (count > units)
        count = units;
    memcpy(reply, bytes, count * 2);
    free(bytes);
    return 1;
}

/* Appends "Last call=<name>" when the sample's section ends the file. */
static void noteCall(const char *path, const SettingsText *settings, const char *name)
{
    int last = 0;
    free(sectionValue(settings->text, "Last call", &last));
    if (!last)
        return;
    FILE *file = fopen(path, "ab");
    if (!file)
        return;
    char line[128];
    const int length = snprintf(line, sizeof line, "Last call=%s\r\n", name);
    for (int i = 0; i < length; ++i) {
        if (settings->utf16) {
            const unsigned char unit[2] = {(unsigned char)line[i], 0};
            fwrite(unit, 1, 2, file);
        } else {
            fputc(line[i], file);
        }
    }
    fclose(file);
}

/* Answers the reply named by `key`: 1 when written. */
static int answer(const char16_t *settingsFile,
                  const char *key,
                  char16_t *reply,
                  size_t units,
                  const char *exportName,
                  int *delivered)
{
    int written = 0;
    char *path = pathOf(settingsFile);
    if (!path)
        return 0;
    SettingsText settings = readSettings(path);
    if (settings.text) {
        char *file = sectionValue(settings.text, key, NULL);
        if (file)
            written = copyReply(file, reply, units);
        if (delivered) {
            char *flag = sectionValue(settings.text, "Delivered", NULL);
            *delivered = !(flag && strcmp(flag, "0") == 0);
            free(flag);
        }
        noteCall(path, &settings, exportName);
        free(file);
        free(settings.text);
    }
    free(path);
    return written;
}

#ifdef QZEXT_SAMPLE_NAME
QZEXT_EXPORT void externalSourceName(char16_t *name)
{
#ifdef QZEXT_SAMPLE_FULL_NAME
    for (int i = 0; i < QZEXT_NAME_LENGTH; ++i)
        name[i] = u'N';
#else
    const char16_t *given = QZEXT_SAMPLE_NAME;
    int i = 0;
    for (; given[i] && i < QZEXT_NAME_LENGTH - 1; ++i)
        name[i] = given[i];
    name[i] = 0;
#endif
}
#endif

#ifndef QZEXT_SAMPLE_NO_DATA
QZEXT_EXPORT uint8_t getDllData(char16_t *reply, int32_t replyLength, const char16_t *settingsFile)
{
    if (!reply || replyLength <= 0 || !settingsFile)
        return 0;
    int delivered = 1;
    const int written =
        answer(settingsFile, "Reply file", reply, (size_t)replyLength, "getDllData", &delivered);
    return (uint8_t)(written && delivered);
}
#endif

#ifndef QZEXT_SAMPLE_NO_MARKERS
QZEXT_EXPORT void getMarkerData(char16_t *reply, const char16_t *settingsFile)
{
    if (reply && settingsFile)
        answer(settingsFile, "Marker file", reply, QZEXT_REPLY_LENGTH, "getMarkerData", NULL);
}
#endif
