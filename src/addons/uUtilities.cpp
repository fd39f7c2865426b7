#include "addons/uUtilities.h"

#include "foundation/uDelimitedText.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOfficeFiles.h"
#include "foundation/uPresenter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace addons {

using namespace Qt::StringLiterals;

namespace {

const QString kWordNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kDocumentPart = QStringLiteral("word/document.xml");
constexpr int kFirstLetterNumber = 1000;

/** An element of run properties, kept to be written again in front of a new run. */
struct TToken
{
    enum Kind { Start, End, Text };
    Kind kind = Start;
    QString name; // qualified, as the document spells it
    QList<std::pair<QString, QString>> attributes;
    QString text;
};
using TTokens = QList<TToken>;

/** The lines a value goes in as: its "|" lines, each comma followed by a blank. */
QStringList valueLines(const QString &value)
{
    QStringList lines = delimitedItems(value, QLatin1Char('|'));
    for (QString &line : lines)
        line.replace(QLatin1Char(','), QStringLiteral(", "));
    return lines;
}

/**
 * Copies the document token by token. Element and attribute names keep the prefixes the
 * document gives them (namespace declarations go through as the attributes they are), so the
 * copy differs from the original only by the runs put in.
 */
class TBookmarkFiller
{
public:
    TBookmarkFiller(const QByteArray &xml, const QStringList &values)
        : fReader(xml)
        , fWriter(&fOut)
    {
        const QStringList &fields = letterFieldNames();
        for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
            const QStringList lines = valueLines(values.at(i));
            fLines.insert(fields.at(i).toLower(), lines);
            fLines.insert((fields.at(i) + QLatin1Char('1')).toLower(), lines);
        }
    }

    std::optional<QByteArray> run(QString &error)
    {
        while (!fReader.atEnd()) {
            const QXmlStreamReader::TokenType token = fReader.readNext();
            if (token == QXmlStreamReader::DTD) {
                error =
                    QStringLiteral("it holds a document type declaration, which no document has");
                return std::nullopt;
            }
            if (token == QXmlStreamReader::Invalid)
                break;
            step(token);
        }
        if (fReader.hasError()) {
            error = QStringLiteral("%1, line %2: %3")
                        .arg(kDocumentPart)
                        .arg(fReader.lineNumber())
                        .arg(fReader.errorString());
            return std::nullopt;
        }
        return fOut;
    }

private:
    bool isWord(QStringView name) const
    {
        return fReader.namespaceUri() == kWordNamespace && fReader.name() == name;
    }

    QString wordAttribute(QLatin1StringView name) const
    {
        return fReader.attributes().value(kWordNamespace, name).toString();
    }

    void step(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!fReader.documentVersion().isEmpty())
                fWriter.writeStartDocument(fReader.documentVersion().toString(),
                                           fReader.isStandaloneDocument());
            break;
        case QXmlStreamReader::EndDocument:
            fWriter.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            if (fReader.isCDATA())
                fWriter.writeCDATA(fReader.text().toString());
            else
                fWriter.writeCharacters(fReader.text().toString());
            if (fCapturing > 0)
                fCaptured.append({TToken::Text, {}, {}, fReader.text().toString()});
            break;
        case QXmlStreamReader::Comment:
            fWriter.writeComment(fReader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            fWriter.writeProcessingInstruction(fReader.processingInstructionTarget().toString(),
                                               fReader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }

    void startElement()
    {
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        const bool word = fReader.namespaceUri() == kWordNamespace;
        const QString local = word ? fReader.name().toString() : QString();

        // Text waiting for a paragraph goes in after the paragraph's own properties.
        if (parent == u"p" && local != u"pPr" && !fWaiting.isEmpty())
            writeWaiting();

        TToken start{TToken::Start, fReader.qualifiedName().toString(), {}, {}};
        const auto declarations = fReader.namespaceDeclarations();
        for (const QXmlStreamNamespaceDeclaration &d : declarations)
            start.attributes.append({d.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + d.prefix().toString(),
                                     d.namespaceUri().toString()});
        const auto attributes = fReader.attributes();
        for (const QXmlStreamAttribute &a : attributes)
            start.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        write(start);

        if (fCapturing > 0) {
            ++fCapturing;
            fCaptured.append(start);
        } else if (local == u"rPr" && (parent == u"r" || parent == u"pPr")) {
            fCapturing = 1;
            fCaptured = {start};
        }
        if (local == u"p") {
            fParagraphMark.clear();
            fRunProperties.reset();
        } else if (local == u"r" && fPath.contains(u"p"_s)) {
            fRunProperties = TTokens();
        } else if (local == u"bookmarkStart") {
            const auto lines = fLines.constFind(wordAttribute(QLatin1StringView("name")).toLower());
            if (lines != fLines.cend())
                fOpen.insert(wordAttribute(QLatin1StringView("id")), *lines);
        } else if (local == u"bookmarkEnd") {
            fEndingId = wordAttribute(QLatin1StringView("id"));
        }
        fPath.append(local);
        if (word)
            fWordPrefix = fReader.prefix().toString();
    }

    /** Whether a run may stand in the open element `parent`, inside a paragraph. */
    bool runsFitIn(const QString &parent) const
    {
        static const QStringList holders = {u"p"_s,
                                            u"hyperlink"_s,
                                            u"smartTag"_s,
                                            u"ins"_s,
                                            u"fldSimple"_s,
                                            u"customXml"_s,
                                            u"sdtContent"_s};
        return holders.contains(parent) && fPath.contains(u"p"_s);
    }

    void endElement()
    {
        const QString local = fPath.takeLast();
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        if (local == u"p" && !fWaiting.isEmpty())
            writeWaiting();
        fWriter.writeEndElement();
        if (local == u"r" && fAfterRun) {
            fAfterRun = false;
            writeWaiting();
        }

        if (fCapturing > 0) {
            fCaptured.append({TToken::End, {}, {}, {}});
            if (--fCapturing == 0) {
                if (parent == u"r")
                    fRunProperties = fCaptured;
                else
                    fParagraphMark = fCaptured;
            }
        }
        if (local == u"bookmarkEnd") {
            const auto lines = fOpen.find(fEndingId);
            if (lines != fOpen.end()) {
                fWaiting.append(*lines);
                fOpen.erase(lines);
                // Inside a run the new run follows it; outside a paragraph a run has no
                // place: it goes into the next one.
                if (runsFitIn(parent))
                    writeWaiting();
                else if (parent == u"r")
                    fAfterRun = true;
            }
        }
    }

    void write(const TToken &token)
    {
        switch (token.kind) {
        case TToken::Start:
            fWriter.writeStartElement(token.name);
            for (const auto &[name, value] : token.attributes)
                fWriter.writeAttribute(name, value);
            break;
        case TToken::End:
            fWriter.writeEndElement();
            break;
        case TToken::Text:
            fWriter.writeCharacters(token.text);
            break;
        }
    }

    QString word(const char *local) const
    {
        const QString name = QLatin1StringView(local);
        return fWordPrefix.isEmpty() ? name : fWordPrefix + u':' + name;
    }

    /** The runs of the values whose bookmarks have ended, with the run properties in force. */
    void writeWaiting()
    {
        const TTokens properties = fRunProperties ? *fRunProperties : fParagraphMark;
        for (const QStringList &lines : std::as_const(fWaiting)) {
            if (std::all_of(
                    lines.cbegin(), lines.cend(), [](const QString &l) { return l.isEmpty(); }))
                continue;
            fWriter.writeStartElement(word("r"));
            for (const TToken &token : properties)
                write(token);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    fWriter.writeEmptyElement(word("br"));
                fWriter.writeStartElement(word("t"));
                fWriter.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                fWriter.writeCharacters(lines.at(i));
                fWriter.writeEndElement();
            }
            fWriter.writeEndElement();
        }
        fWaiting.clear();
    }

    QXmlStreamReader fReader;
    QByteArray fOut;
    QXmlStreamWriter fWriter;
    /** The lines of each field, by bookmark name in lower case. */
    QHash<QString, QStringList> fLines;
    /** Bookmarks of a field that have started and not yet ended, by id. */
    QHash<QString, QStringList> fOpen;
    /** Values wait for the end of the run their bookmark ended in. */
    bool fAfterRun = false;
    /** The id of the bookmark end being read (its attributes are gone at its end). */
    QString fEndingId;
    /** Values whose bookmark has ended, waiting for their place in a paragraph. */
    QList<QStringList> fWaiting;
    /** The Word names of the open elements (empty for other namespaces). */
    QStringList fPath;
    QString fWordPrefix;
    /** The run properties of the paragraph mark, and of the paragraph's latest run. */
    TTokens fParagraphMark;
    std::optional<TTokens> fRunProperties;
    int fCapturing = 0;
    TTokens fCaptured;
};

} // namespace

TDocFileKinds docFileKind(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls")
        return TDocFileKinds::fkExcel;
    if (suffix == u"xlsx")
        return TDocFileKinds::fkExcelx;
    if (suffix == u"doc")
        return TDocFileKinds::fkWord;
    if (suffix == u"docx")
        return TDocFileKinds::fkWordx;
    return TDocFileKinds::fkUnknown;
}

const QStringList &letterFieldNames()
{
    static const QStringList names = {
        QStringLiteral("DateRequested"),
        QStringLiteral("CaseNumber"),
        QStringLiteral("IDNumber"),
        QStringLiteral("DatePrinted"),
        QStringLiteral("NHSNumber"),
        QStringLiteral("Surname"),
        QStringLiteral("Firstname"),
        QStringLiteral("MaidenName"),
        QStringLiteral("Sex"),
        QStringLiteral("Address"),
        QStringLiteral("AddressLine"),
        QStringLiteral("Postcode"),
        QStringLiteral("DOB"),
        QStringLiteral("DOD"),
        QStringLiteral("Living"),
        QStringLiteral("Diagnosis"),
        QStringLiteral("DateOfDiagnosis"),
        QStringLiteral("Hospital"),
        QStringLiteral("Comment"),
        QStringLiteral("CRID"),
    };
    return names;
}

QStringList letterValues(const QString &data)
{
    return delimitedItems(data, QChar(0x00AC));
}

std::optional<QByteArray>
filledDocument(const QByteArray &xml, const QStringList &values, QString &error)
{
    return TBookmarkFiller(xml, values).run(error);
}

void showAddOnsMessage(const QString &instruction)
{
    showMessageDialog(QStringLiteral("QZAddons dll"),
                      instruction,
                      QStringLiteral("Please install the appropriate program"),
                      cbOK,
                      0,
                      tiError,
                      nullptr,
                      QString(),
                      QString(),
                      QString(),
                      0,
                      QStringLiteral("Stirpex"));
}

QString TLetters::getLetterMenuItems(const QString &folder)
{
    templateFolder = folder;
    letterTemplates.clear();
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    names.removeIf([](const QString &name) { return name.contains(QLatin1Char(';')); });
    QString reply;
    for (const QString &name : std::as_const(names)) {
        TDocs doc;
        doc.fName = name.section(QLatin1Char('.'), 0, 0);
        doc.fileName = name;
        doc.fKind = docFileKind(name);
        doc.fTag = int(doc.fKind);
        const QString pair = doc.fName + u';' + QString::number(letterTemplates.size()) + u';';
        // Past the caller's buffer the numbers would no longer name their templates.
        if (reply.size() + pair.size() > kReplyUnits)
            break;
        reply += pair;
        letterTemplates.append(doc);
    }
    return reply;
}

void TLetters::fillLetterByKind(int letterNumber, const QString &data)
{
    const qsizetype index = qsizetype(letterNumber) - kFirstLetterNumber;
    if (index < 0 || index >= letterTemplates.size())
        return;
    const TDocs doc = letterTemplates.at(index);
    if (doc.fKind == TDocFileKinds::fkWordx) {
        fillWordLetter(doc, letterValues(data));
        return;
    }
    // Only Word (.docx) templates are filled so far: a chosen letter is never silently ignored.
    showAddOnsMessage(QStringLiteral("The letter template \"%1\" could not be filled: only .docx "
                                     "templates can be filled by this version.")
                          .arg(QDir::toNativeSeparators(templateFolder + doc.fileName)));
}

void TLetters::fillWordLetter(const TDocs &doc, const QStringList &values)
{
    const QString source = templateFolder + doc.fileName;
    const auto failed = [&](const QString &reason) {
        showAddOnsMessage(QStringLiteral("The letter template \"%1\" could not be filled: %2")
                              .arg(QDir::toNativeSeparators(source), reason));
    };
    // The template itself is never opened for writing: the letter is made in a private copy.
    QTemporaryDir work;
    const QString letter = work.filePath(QStringLiteral("letter.docx"));
    if (!work.isValid() || !QFile::copy(source, letter)) {
        failed(QStringLiteral("it cannot be read."));
        return;
    }
    QString error;
    {
        const std::unique_ptr<office::TPackage> package =
            office::TPackage::open(letter, true, error);
        if (!package) {
            failed(QStringLiteral("it is damaged or not a Word document."));
            return;
        }
        const std::optional<QByteArray> xml = package->part(kDocumentPart, error);
        if (!xml) {
            failed(error);
            return;
        }
        if (xml->isNull()) {
            failed(QStringLiteral("it has no part %1.").arg(kDocumentPart));
            return;
        }
        const std::optional<QByteArray> filled = filledDocument(*xml, values, error);
        if (!filled) {
            failed(error);
            return;
        }
        if (!package->replacePart(kDocumentPart, *filled, error) || !package->commit(error)) {
            failed(error);
            return;
        }
    }

    const qsizetype caseNumber = letterFieldNames().indexOf(QStringLiteral("CaseNumber"));
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Save the Word document");
    request.folder = saveFolder;
    request.fileName = safeFileName(caseNumber < values.size() ? values.at(caseNumber) : QString())
                       + QStringLiteral(".docx");
    request.filter = QStringLiteral("Word docx file (*.docx)");
    request.defaultSuffix = QStringLiteral("docx");
    QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).suffix().compare(u"docx", Qt::CaseInsensitive) != 0)
        chosen += QStringLiteral(".docx");

    QFile filled(letter);
    QSaveFile target(chosen);
    if (!filled.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)
        || target.write(filled.readAll()) != filled.size() || !target.commit()) {
        showAddOnsMessage(QStringLiteral("The letter could not be saved as \"%1\": %2")
                              .arg(QDir::toNativeSeparators(chosen), target.errorString()));
        return;
    }
    saveFolder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath() + u'/');
    QDesktopServices::openUrl(QUrl::fromLocalFile(chosen));
}

} // namespace addons
