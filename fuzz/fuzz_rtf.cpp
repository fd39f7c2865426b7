// Annotations and diagnoses' notes arrive as RTF from the shared database and from dropped
// files: any bytes at all must read into a document without a fault.
#include "model/uRtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts and documents need an application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    readRtf(bytes, document);
    // The document must stay whole: walk it as the editor and the drawing do.
    (void)document.toPlainText();
    return 0;
}
