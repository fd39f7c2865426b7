#pragma once

#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

/**
 * One page (from 1) of a PDF file as poppler's pdftoppm renders it at `dpi`, in grey or in
 * colour, written to `stem` and its image's suffix; a null image when it could not be rendered.
 */
inline QImage
renderedPdfPage(const QString &file, int page, int dpi, bool grey, const QString &stem)
{
    QStringList arguments;
    if (grey)
        arguments << QStringLiteral("-gray");
    arguments << QStringLiteral("-r") << QString::number(dpi) << QStringLiteral("-f")
              << QString::number(page) << QStringLiteral("-l") << QString::number(page)
              << QStringLiteral("-singlefile") << file << stem;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), arguments);
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    return QImage(stem + (grey ? QStringLiteral(".pgm") : QStringLiteral(".ppm")));
}

/**
 * The text of a PDF file as pdftotext reads it: of one page (from 1), or of all for 0; laid out
 * as on the page, or in reading order.
 */
inline QString pdfTextOf(const QString &file, int page, bool layout)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << file << QStringLiteral("-");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), arguments);
    if (!text.waitForFinished(60000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

/** The words of one page (from 1) with their boxes in points, as pdftotext finds them. */
inline std::vector<std::pair<QString, QRectF>> pdfWords(const QString &file, int page)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"),
                QString::number(page),
                QStringLiteral("-l"),
                QString::number(page),
                QStringLiteral("-bbox"),
                file,
                QStringLiteral("-")});
    std::vector<std::pair<QString, QRectF>> words;
    if (!text.waitForFinished(60000))
        return words;
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto match = it.next();
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.emplace_back(match.captured(5), QRectF(from, to));
    }
    return words;
}

/** Each page's size in points, as pdfinfo reads the file. */
inline std::vector<QSizeF> pdfPageSizes(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"),
               {QStringLiteral("-f"),
                QStringLiteral("1"),
                QStringLiteral("-l"),
                QStringLiteral("9999"),
                file});
    std::vector<QSizeF> sizes;
    if (!info.waitForFinished(60000))
        return sizes;
    static const QRegularExpression line(
        QStringLiteral(R"(Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+))"));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    auto it = line.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}
