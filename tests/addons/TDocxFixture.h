#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

/** The parts of a small Word document, by name: its main part and a styles part beside it. */
QMap<QString, QByteArray> docxParts(const QByteArray &body);

/** Writes a package of `parts` to `path`; false when it cannot. */
bool writePackage(const QString &path, const QMap<QString, QByteArray> &parts);

/** The parts of the package at `path`, by name; empty when it cannot be read. */
QMap<QString, QByteArray> readPackage(const QString &path);

/** The paragraphs of a main part as text: a line break is "\n", runs follow one another. */
QStringList paragraphTexts(const QByteArray &documentXml);

/** The bytes of the file at `path`; empty when it cannot be read. */
QByteArray contents(const QString &path);
