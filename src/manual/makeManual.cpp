// Writes a manual kept as Markdown text to PDF with Qt's own PDF writer, so that the build ships
// the manuals the program offers without any other tool. It runs on the offscreen platform:
// the build machine needs no display.
//
// usage: lineacor-manual <manual.md> <title> <output.pdf> [<output.pdf> ...]
// Every output gets the same bytes; the launcher and the pedigree window look for one manual
// under two names.

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

// The Markdown reader gives a heading no more room above it than a paragraph; a section is
// easier to find with a gap before it.
void spaceHeadings(QTextDocument &document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() < 2)
            continue;
        format.setTopMargin(format.headingLevel() == 2 ? 18 : 10);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: lineacor-manual <manual.md> <title> <output.pdf>...\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr,
                     "cannot read %s: %s\n",
                     qPrintable(args.at(1)),
                     qPrintable(source.errorString()));
        return 1;
    }

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    spaceHeadings(document);
    document.setMetaInformation(QTextDocument::DocumentTitle, args.at(2));

    QBuffer pdf;
    if (!pdf.open(QIODevice::WriteOnly))
        return 1;
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(args.at(2));
        writer.setCreator(QStringLiteral("Lineacor"));
        // The document's print sets its own margins of 2 cm and numbers the pages in them.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        document.print(&writer);
    }

    for (qsizetype i = 3; i < args.size(); ++i) {
        QSaveFile out(args.at(i));
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf.data()) != pdf.data().size()
            || !out.commit()) {
            std::fprintf(stderr,
                         "cannot write %s: %s\n",
                         qPrintable(args.at(i)),
                         qPrintable(out.errorString()));
            return 1;
        }
    }
    return 0;
}
