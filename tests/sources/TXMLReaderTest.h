#pragma once

// A pedigree database with mapped ethnicities and diagnoses, and the XML source with the
// program's own readers over it, for the tests of the family-file readers.

#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uXMLInput.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TXMLReaderTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        ui().reset();
        fKeys.emplace([next = 900]() mutable { return next++; });
        exec(QStringLiteral("DELETE FROM Ethnicities"));
        exec(QStringLiteral("INSERT INTO Ethnicities VALUES (11, 'Pictish', '', ''), "
                            "(12, 'Cornish', '', '')"));
        ASSERT_TRUE(fModule->loadEthnicitiesTable());
        exec(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name, Colour) VALUES "
                            "(701, 'Zeta syndrome', 255), (702, 'Quill pox', 65280)"));
        // Every text of the fixtures is mapped already: no match form is shown.
        exec(QStringLiteral("INSERT INTO DataLookUp VALUES "
                            "('Pictish', 11, 'Pictish', 'Ethnicities'), "
                            "('Cornish', 12, 'Cornish', 'Ethnicities'), "
                            "('Zeta', 701, 'Zeta syndrome', 'Manifestations'), "
                            "('Quill', 702, 'Quill pox', 'Manifestations'), "
                            "('Weight', 702, 'Quill pox', 'Manifestations')"));
        fWriter = std::make_unique<TPedigreeDBWriter>(*fSource);
        fWriterInPlace.emplace(*fWriter);
        fXML = std::make_unique<TXMLSource>(
            &fOwner, fModule.get(), [this] { return fSource.get(); });
    }
    void TearDown() override
    {
        fXML.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    QString writeXML(const QString &name, const QByteArray &content)
    {
        const QString path = fDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    /**
     * Loads the document through the source with the code, the number answered when it is
     * asked for; the messages that follow are answered OK. The result of the source.
     */
    int load(int code, const QByteArray &xml, int messages = 0, bool numberAsked = true)
    {
        ui().reset();
        ui().answerFile(writeXML(QStringLiteral("family.xml"), xml));
        if (numberAsked)
            ui().answerInput(QStringLiteral("XR-%1").arg(++fNumber));
        for (int i = 0; i < messages; ++i)
            ui().answerMessage(mrOk);
        fPedigree = std::make_unique<TPedigree>();
        QString info;
        bool boxSet = false;
        const int result = fXML->getPedigree(code, *fPedigree, info, {}, boxSet, false);
        EXPECT_EQ(ui().pending(), 0u);
        return result;
    }
    int count(const char *table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    std::pair<int, int> familyRows() { return {count("Pedigrees"), count("Individuals")}; }

    /**
     * One line per individual: names, sex, birth (ISO), state and age code, diagnoses with their
     * first age code, mother and father ("Ann|Vole|F|1965-04-12|3:45|Zeta syndrome@45|1|-1").
     */
    std::string individuals() const
    {
        QStringList lines;
        for (int i = 0; i < fPedigree->numSymbols(); ++i) {
            const TSymbol &s = *fPedigree->getSymbol(i);
            QStringList diagnoses;
            for (int d = 0; d < s.numManifestations(); ++d) {
                const TIndManifestation &m = *s.getManifestation(d);
                diagnoses.append(Manifestations().getManifestation(m.ID())->description()
                                 + QLatin1Char('@')
                                 + QString::number(m.ManifestationStatus().getAgeDiagnosed(1)));
            }
            const QString sex = s.sex() == male     ? QStringLiteral("M")
                                : s.sex() == female ? QStringLiteral("F")
                                                    : QStringLiteral("U");
            lines.append(QStringList{s.FirstName(),
                                     s.LastName(),
                                     sex,
                                     s.DOB().AsString().isEmpty()
                                         ? QString()
                                         : s.DOB().toQDate().toString(Qt::ISODate),
                                     s.IndState() == Deceased
                                         ? QStringLiteral("dead:%1").arg(s.age())
                                         : QString(),
                                     diagnoses.join(QLatin1Char(',')),
                                     QString::number(s.MumID()),
                                     QString::number(s.DadID())}
                             .join(QLatin1Char('|')));
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    /** The lines as individuals() gives them. */
    static std::string text(const QStringList &lines)
    {
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    /** The age code of an age text, as the lines of individuals() show it. */
    static QString age(const char *text) { return QString::number(textToAgeCode(QLatin1String(text))); }

    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    std::unique_ptr<TXMLSource> fXML;
    std::unique_ptr<TPedigree> fPedigree;
    int fNumber = 0;
};
