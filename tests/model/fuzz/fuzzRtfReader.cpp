// Fuzz target of the RTF reader: any bytes must read without a crash, a hang or unbounded
// memory, giving no more characters than the input has bytes. See CMakeLists.txt for building
// and running it; it is not part of the project's build or tests.
#include "model/uRtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Does its work on the first call only, since later calls find the instance. Both entry points
// call it before any document is built.
void ensureApplication()
{
    // Static because QGuiApplication keeps references to argc and argv, which must stay valid as
    // long as it lives.
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char *argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        // Qt reads the variable while the application is constructed, so it is set first; a
        // platform chosen by the caller is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

void readOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    readRtf(bytes, document);
    // Every character read comes from at least one byte (the document adds one at the end).
    if (document.characterCount() > bytes.size() + 1)
        std::abort();
}

} // namespace

#ifndef LINEACOR_RANDOM_DRIVER

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    readOne(data, size);
    return 0;
}

#else

#include <QFile>

#include <csignal>
#include <random>
#include <vector>

namespace {

// The input being read, written out when the reader crashes on it.
QByteArray gCurrent;

// The abort in readOne arrives here as SIGABRT, so an input that yields too many characters is
// kept like one that crashes.
void keepCrashingInput(int signal)
{
    if (std::FILE *f = std::fopen("crash-input.rtf", "wb")) {
        std::fwrite(gCurrent.constData(), 1, std::size_t(gCurrent.size()), f);
        std::fclose(f);
    }
    // With the default action back, the raised signal ends the process under its own number
    // instead of entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Tokens may land side by side: "\\bin" followed by "9999999999" gives a length beyond 32 bits.
const char *const kTokens[] = {
    "{",          "}",        "\\",     "\\'",    "\\u",        "-",      "65535",      "\\uc",
    "\\bin",      "\\pict",   "\\*",    "\\pn",   "\\pnlvlblt", "\\par",  "\\pard",     "\\fonttbl",
    "\\colortbl", ";",        "\\f",    "\\fs",   "\\cf",       "\\red",  "\\field",    "\\fldrslt",
    "\\fldinst",  "\\'ff",    "\\li",   "\\fi",   "\\tab",      "\\line", "9999999999", "?",
    "\r\n",       "\\object", "\\info", "{\\rtf1"};

} // namespace

int main(int argc, char **argv)
{
    ensureApplication();
    // The same seed, round count and seed files, in the same order, repeat the same inputs.
    const unsigned seed = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 20261212u;
    const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
    std::vector<QByteArray> seeds;
    for (int i = 3; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    // The loop indexes seeds without a check, so the list must hold at least one entry.
    if (seeds.empty())
        seeds.push_back("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\pard\\qc\\b Hello\\par}");
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(s, keepCrashingInput);

    std::mt19937 random(seed);
    // Gives 0 to n - 1; the test for 0 avoids a modulo by zero once edits have emptied the input.
    const auto below = [&random](std::size_t n) {
        return n == 0 ? std::size_t(0) : std::size_t(random() % n);
    };
    for (long round = 0; round < rounds; ++round) {
        QByteArray input = seeds[below(seeds.size())];
        const int edits = 1 + int(below(16));
        for (int e = 0; e < edits; ++e) {
            // May equal the size, so inserts can append; overwriting a byte must therefore check
            // it.
            const qsizetype at = qsizetype(below(std::size_t(input.size()) + 1));
            switch (below(4)) {
            case 0:
                input.insert(at, kTokens[below(std::size(kTokens))]);
                break;
            case 1:
                if (at < input.size())
                    input[at] = char(random());
                break;
            case 2:
                input.remove(at, qsizetype(below(8)));
                break;
            default:
                // Repeats up to 16 bytes of the input: from start 7 of 10 bytes, mid gives 3.
                input.insert(at, input.mid(qsizetype(below(std::size_t(input.size()))), 16));
                break;
            }
        }
        // Set before the read, so the handler finds the input that failed.
        gCurrent = input;
        readOne(reinterpret_cast<const std::uint8_t *>(input.constData()),
                std::size_t(input.size()));
        if (round % 10000 == 0)
            std::fprintf(stderr, "round %ld\n", round);
    }
    return 0;
}

#endif
