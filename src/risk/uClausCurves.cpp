#include "risk/uClausCurves.h"

#include "foundation/uAnsi.h"
#include "foundation/uKinship.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "risk/uRiskPreparation.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kClasses = 7;
constexpr int kBreastClassBase = 7;
constexpr int kOvarianClassBase = 14;
constexpr int kLastSingleClass = 21;
constexpr int kScalingSteps = 30;
constexpr float kScaleBelow = 0.09999f;

QString ageText(const TAffectedRec &record, int entry)
{
    QString text = QString::number(record.age[entry]);
    if (record.ageEstimated[entry])
        text += QStringLiteral("(estimated)");
    return text;
}

/** The seven class midpoints, the abscissas of every curve. */
std::array<float, 7> midpoints()
{
    std::array<float, 7> xa{};
    for (int k = 0; k < kClasses; ++k)
        xa[std::size_t(k)] = float(classMidpoint(k + 1));
    return xa;
}

/** Curve 0 breast carrier, 1 breast non-carrier, 2 ovarian carrier, 3 ovarian non-carrier. */
float cumulativeRisk(int kind,
                     float age,
                     const std::array<std::array<float, 3>, 7> &breast,
                     const std::array<float, 7> &xa)
{
    std::array<float, 7> ya{};
    for (std::size_t k = 0; k < 7; ++k) {
        switch (kind) {
        case 0:
            ya[k] = breast[k][1];
            break;
        case 1:
            ya[k] = breast[k][0];
            break;
        case 2:
            ya[k] = ovarianRiskTable[k][1];
            break;
        default:
            ya[k] = ovarianRiskTable[k][0];
            break;
        }
    }
    return interpolateRisk(xa, ya, age);
}

} // namespace

int ageClass(int age)
{
    return std::clamp(age / 10 - 1, 1, kClasses);
}

int classMidpoint(int ageClass)
{
    return 10 * (ageClass - 1) + 25;
}

const std::array<std::array<float, 3>, 7> ovarianRiskTable = {{
    {0.000153f, 0.00565f, 0.00565f},
    {0.000453f, 0.0265f, 0.0265f},
    {0.00166f, 0.07945f, 0.07945f},
    {0.004359f, 0.14785f, 0.14785f},
    {0.008243f, 0.1978f, 0.1978f},
    {0.011345f, 0.22525f, 0.22525f},
    {0.014448f, 0.2392f, 0.2392f},
}};

float interpolateRisk(const std::array<float, 7> &xa, const std::array<float, 7> &ya, float x)
{
    constexpr int n = 7;
    // One-based, as the scheme is usually written: index 0 is unused.
    std::array<float, n + 1> c{};
    std::array<float, n + 1> d{};
    const auto X = [&xa](int i) { return xa[std::size_t(i - 1)]; };
    const auto Y = [&ya](int i) { return ya[std::size_t(i - 1)]; };

    int ns = 1;
    long smallest = -1;
    for (int i = 1; i <= n; ++i) {
        const long dist = std::labs(long(std::trunc(x - X(i))));
        if (dist == 0)
            return Y(i);
        if (smallest < 0 || dist < smallest) {
            smallest = dist;
            ns = i;
        }
        c[std::size_t(i)] = Y(i);
        d[std::size_t(i)] = Y(i) + 1e-25f;
    }
    float y = Y(ns);
    --ns;
    bool pole = false;
    for (int m = 1; m < n && !pole; ++m) {
        for (int i = 1; i <= n - m; ++i) {
            const float w = c[std::size_t(i + 1)] - d[std::size_t(i)];
            const float h = std::trunc(X(i + m) - x);
            const float t = (X(i) - x) * d[std::size_t(i)] / h;
            float dd = t - c[std::size_t(i + 1)];
            if (dd == 0.0f) {
                // A pole of the rational function: the scheme gives the first value, which the
                // bracket check below replaces by the straight line between the neighbours.
                y = Y(1);
                pole = true;
                break;
            }
            dd = w / dd;
            d[std::size_t(i)] = c[std::size_t(i + 1)] * dd;
            c[std::size_t(i)] = t * dd;
        }
        if (pole)
            break;
        if (2 * ns < n - m) {
            y += c[std::size_t(ns + 1)];
        } else {
            y += d[std::size_t(ns)];
            --ns;
        }
    }
    if (y < Y(1) / 10)
        y = Y(1);

    for (int j = 1; j <= n; ++j) {
        if (!(x < X(j)))
            continue;
        const float hi = Y(j);
        const float xhi = X(j);
        const float lo = j > 1 ? Y(j - 1) : 0.0f;
        const float xlo = j > 1 ? X(j - 1) : 0.0f;
        if (hi != 0.0f && (y > std::max(hi, lo) || y < std::min(hi, lo)))
            return lo + (x - xlo) * (hi - lo) / (xhi - xlo);
        break;
    }
    return y;
}

int TClausCombinedClasses::add(int first, int second)
{
    if (numExtraClasses >= kMaximum)
        return 0;
    extraClasses[std::size_t(2 * numExtraClasses)] = first;
    extraClasses[std::size_t(2 * numExtraClasses + 1)] = second;
    ++numExtraClasses;
    return kLastSingleClass + numExtraClasses;
}

TClausLiability clausLiability(const QString &name,
                               eSexes sex,
                               const TAffectedRec &breast,
                               const TAffectedRec &ovarian,
                               int unaffectedAge,
                               TClausCombinedClasses &classes)
{
    TClausLiability result;
    if (!breast.affected && !ovarian.affected) {
        result.liabilityClass = sex == male ? 1 : ageClass(unaffectedAge);
        return result;
    }
    result.status = 2;
    const QString breastLine = name + QStringLiteral(" - breast cancer at ") + ageText(breast, 1);
    const QString ovarianLine =
        name + QStringLiteral(" - ovarian cancer at ") + ageText(ovarian, 1);
    if (breast.affected && ovarian.affected) {
        const int ovarianClass = kOvarianClassBase + ageClass(ovarian.age[1]);
        result.liabilityClass = ovarianClass;
        result.lines << breastLine;
        if (const int combined =
                classes.add(ovarianClass, kBreastClassBase + ageClass(breast.age[1]))) {
            result.liabilityClass = combined;
            result.lines << ovarianLine;
        }
    } else if (breast.affected) {
        const int breastClass =
            sex == male ? kBreastClassBase + 1 : kBreastClassBase + ageClass(breast.age[1]);
        result.liabilityClass = breastClass;
        QString line = breastLine;
        if (breast.timesAffected > 1) {
            if (const int combined =
                    classes.add(breastClass, kBreastClassBase + ageClass(breast.age[2]))) {
                result.liabilityClass = combined;
                line += QStringLiteral(" and at ") + ageText(breast, 2);
            }
        }
        result.lines << line;
    } else {
        result.liabilityClass = kOvarianClassBase + ageClass(ovarian.age[1]);
        result.lines << ovarianLine;
    }
    return result;
}

std::optional<std::array<float, 3>> readPenetrances(const QString &line)
{
    const QStringList parts = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return std::nullopt;
    std::array<float, 3> values{};
    for (std::size_t k = 0; k < 3; ++k) {
        bool ok = false;
        // QString::toFloat reads "." decimals whatever the user's locale.
        values[k] = parts[qsizetype(k)].toFloat(&ok);
        if (!ok)
            return std::nullopt;
    }
    return values;
}

std::array<float, 3> combinedPenetrances(const std::array<float, 3> &a,
                                         const std::array<float, 3> &b)
{
    std::array<float, 3> p = {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
    // A product of 0 never reaches the threshold: it is left as it is.
    for (int step = 0; step < kScalingSteps && p[2] != 0.0f && p[2] < kScaleBelow; ++step) {
        for (float &value : p)
            value *= 10;
    }
    return p;
}

bool updateLiabilityClasses(QStringList &lines, const TClausCombinedClasses &classes)
{
    if (lines.size() <= kNumberOfClassesLine)
        return false;
    bool ok = false;
    const int n = lines[kNumberOfClassesLine].trimmed().toInt(&ok);
    if (!ok || n < kLastSingleClass || lines.size() < kClassLineOffset + 1 + n)
        return false;
    for (int k = 1; k <= kLastSingleClass; ++k) {
        if (!readPenetrances(lines[kClassLineOffset + k]))
            return false;
    }

    QStringList updated = lines;
    for (int k = kLastSingleClass; k < n; ++k)
        updated.removeAt(kFirstCombinedLine);
    for (int i = 0; i < classes.numExtraClasses; ++i) {
        const int first = classes.extraClasses[std::size_t(2 * i)];
        const int second = classes.extraClasses[std::size_t(2 * i + 1)];
        if (first < 1 || first > kLastSingleClass || second < 1 || second > kLastSingleClass)
            return false;
        const std::array<float, 3> p =
            combinedPenetrances(*readPenetrances(updated[kClassLineOffset + first]),
                                *readPenetrances(updated[kClassLineOffset + second]));
        updated.insert(kFirstCombinedLine + i,
                       QString::asprintf("%10.7f%10.7f%10.7f", p[0], p[1], p[2]));
    }
    updated[kNumberOfClassesLine] = QString::number(classes.numExtraClasses + kLastSingleClass);
    lines = updated;
    return true;
}

std::optional<std::array<std::array<float, 3>, 7>> populationBreast(const QStringList &datLines)
{
    std::array<std::array<float, 3>, 7> breast{};
    for (int k = 1; k <= kClasses; ++k) {
        if (datLines.size() <= kClassLineOffset + k)
            return std::nullopt;
        const auto values = readPenetrances(datLines[kClassLineOffset + k]);
        if (!values)
            return std::nullopt;
        breast[std::size_t(k - 1)] = *values;
    }
    return breast;
}

QStringList clausPedigreeLines(const TRiskPreparedFamily &family)
{
    // Padded as text: a label with letters beyond ASCII keeps six characters.
    const QString label = family.familyName.left(6).leftJustified(6);
    QStringList lines;
    lines.reserve(qsizetype(family.RiskOutputRecs.size()));
    for (const TRiskOutputRec &row : family.RiskOutputRecs) {
        const auto &v = row.ints;
        if (v[0] == -1)
            continue;
        lines << label
                     + QString::asprintf(" %2u %2u %2u %2u %2u %2u %2u %2u %5u",
                                         unsigned(v[0] + 1),
                                         unsigned(std::max(v[1], -1) + 1),
                                         unsigned(std::max(v[2], -1) + 1),
                                         unsigned(v[3]),
                                         unsigned(v[4]),
                                         unsigned(v[5]),
                                         0U,
                                         0U,
                                         unsigned(v[49]));
    }
    return lines;
}

QStringList clausProbandLines(TPedigree &pedigree, const TRiskPreparedFamily &family)
{
    const int row = includedIndex(family, pedigree, pedigree.indexOfSymbol(family.prbndSym));
    if (row < 0)
        return {};
    return {family.familyName.left(6).leftJustified(6)
            + QString::asprintf("  %2u",
                                unsigned(family.RiskOutputRecs[std::size_t(row)].ints[0] + 1))};
}

QStringList clausLoopLines(TPedigree &pedigree, const TRiskPreparedFamily &family)
{
    std::shared_ptr<TKinshipCalculator> kinship = family.kinship;
    if (!kinship)
        kinship = std::make_shared<TKinshipCalculator>(pedigree);
    const QString label = family.familyName.left(6);
    QStringList lines;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        TRelationship *couple = pedigree.getRelationship(r);
        if (couple == nullptr)
            continue;
        const int mother = pedigree.indexOfSymbol(couple->Mum());
        const int father = pedigree.indexOfSymbol(couple->Dad());
        if (!couple->isConsanguineous())
            couple->setKinshipCoefficient(kinship->kinshipCoefficient(mother, father));
        if (couple->kinshipCoefficient() == 0 && !couple->Consanguineous())
            continue;
        int breaker = father;
        if (couple->Dad() == nullptr || couple->Dad()->MumID() < 0)
            breaker = mother;
        if (breaker < 0 || std::size_t(breaker) >= family.RiskOutputRecs.size())
            continue;
        const int id = family.RiskOutputRecs[std::size_t(breaker)].ints[0];
        if (id != -1)
            lines << label + QLatin1Char(' ') + QString::number(id + 1);
    }
    return lines;
}

QByteArray mlinkFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<QStringList> readMlinkFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // The break after the last line ends it; it starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool writeMlinkFile(const QString &fileName, const QStringList &lines)
{
    const QByteArray bytes = mlinkFileBytes(lines);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<TClausCarrier> readCarrier(const QStringList &outputLines, bool *notAProbability)
{
    if (notAProbability)
        *notAProbability = false;
    // A probability, or nothing.
    const auto lastNumber = [](const QString &line) -> std::optional<double> {
        const QStringList parts = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const double value = parts.isEmpty() ? 0.0 : parts.last().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0 || value > 1)
            return std::nullopt;
        return value;
    };
    for (qsizetype i = 0; i < outputLines.size(); ++i) {
        const QStringList parts =
            outputLines[i].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool found = std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) {
            return part.compare(QLatin1String("homozygote"), Qt::CaseInsensitive) == 0;
        });
        if (!found)
            continue;
        const std::optional<double> homozygote = lastNumber(outputLines[i]);
        const std::optional<double> heterozygote =
            i + 1 < outputLines.size() ? lastNumber(outputLines[i + 1]) : 0.0;
        // Printed with seven decimals, two genotypes of one consultand may add up to a hair
        // above 1.
        if (!homozygote || !heterozygote || *homozygote + *heterozygote > 1 + 1e-6) {
            if (notAProbability)
                *notAProbability = true;
            return std::nullopt;
        }
        TClausCarrier carrier;
        carrier.homozygote = float(*homozygote);
        carrier.heterozygote = float(*heterozygote);
        return carrier;
    }
    return std::nullopt;
}

TClausRiskTable
consultandRisks(int age, float carrierRisk, const std::array<std::array<float, 3>, 7> &breast)
{
    TClausRiskTable table;
    const std::array<float, 7> xa = midpoints();
    const int numIndRisks = std::min(3, (85 - age) / 10);
    const auto cumulative = [&](int kind, int at) {
        return cumulativeRisk(kind, float(at), breast, xa);
    };
    for (int k = 1; k <= numIndRisks + 1; ++k) {
        const int end = k == numIndRisks + 1 ? 85 : age + 10 * k;
        std::array<float, 4> row{};
        for (int c = 0; c < 4; ++c) {
            const int p = c < 2 ? 1 : 3;
            row[std::size_t(c)] = (cumulative(c, end) - cumulative(c, age)) * carrierRisk
                                  + (cumulative(p, end) - cumulative(p, age)) * (1 - carrierRisk);
        }
        table.endAges.push_back(end);
        table.risks.push_back(row);
        table.lines << QString::asprintf("  %2u     %6.3f(%6.3f)    %6.3f(%6.3f)",
                                         unsigned(end),
                                         double(row[0]),
                                         double(row[1]),
                                         double(row[2]),
                                         double(row[3]));
    }
    return table;
}
