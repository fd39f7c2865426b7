/*
 * Builds a reproducible synthetic family and writes rows into a clinic's tables. The pedigree
 * generator supplies parents, sex, generations and partnerships; a second stream of draws from the
 * same seed then adds surnames, birth dates and diagnoses. People keep their generator positions,
 * so parent and spouse indexes stay valid in the returned vector. Row insertion is independent of
 * the family and works on a database connection the caller supplies.
 */
#include "TClinicFamily.h"

#include "TFamilyGenerator.h"

#include <QSqlError>
#include <QSqlQuery>

namespace sourcesbench {

QString diseaseName(int disease)
{
    // The index must be from 0 to kClinicDiseases - 1, the range the generated diagnoses are drawn
    // from.
    static const char *const names[kClinicDiseases] = {"Breast cancer",
                                                       "Ovarian cancer",
                                                       "Colorectal cancer",
                                                       "Prostate cancer",
                                                       "Endometrial cancer",
                                                       "Melanoma",
                                                       "Pancreatic cancer",
                                                       "Gastric cancer",
                                                       "Lung cancer",
                                                       "Leukaemia",
                                                       "Lymphoma",
                                                       "Thyroid cancer"};
    return QString::fromLatin1(names[disease]);
}

std::vector<TClinicPerson> generatedClinicFamily(int persons, std::uint32_t seed)
{
    TFamilyPlan plan;
    plan.seed = seed;
    plan.persons = persons;
    plan.generations = 8;
    plan.founderCouples = 12;
    const TMemoryFamily family = TFamilyGenerator::generate(plan);
    // Each draw advances one shared sequence, so adding, removing or reordering a draw below
    // changes the data of everyone after it.
    TSeededDraws draws(seed);

    std::vector<TClinicPerson> people(family.persons().size());
    for (std::size_t i = 0; i < people.size(); ++i) {
        const TMemoryFamily::TPerson &generated = family.persons()[i];
        TClinicPerson &person = people[i];
        person.father = generated.father;
        person.mother = generated.mother;
        person.male = generated.male;
        person.firstName = QStringLiteral("Given%1").arg(i);
        person.lastName = QStringLiteral("Family%1").arg(draws.below(40));
        // Generation 2, for example, gives 1924 to 1933, and generation 3 starts at 1936, so birth
        // years of successive generations never overlap.
        const int year = 1900 + generated.generation * 12 + draws.below(10);
        const int month = 1 + draws.below(12);
        // Stopping at day 28 keeps the date valid in every month, February included.
        person.born = QDate(year, month, 1 + draws.below(28));
        // 0 to 4 diagnoses: two on average.
        const int diagnoses = draws.below(5);
        for (int d = 0; d < diagnoses; ++d) {
            const int disease = draws.below(kClinicDiseases);
            person.diagnoses.push_back({disease, 30 + draws.below(50)});
        }
    }
    for (const TMemoryFamily::TPartnership &couple : family.partnerships()) {
        people[std::size_t(couple.mother)].spouses.push_back(couple.father);
        people[std::size_t(couple.father)].spouses.push_back(couple.mother);
    }
    return people;
}

// Stops at the first failure; no transaction is opened here, so undoing rows already inserted is
// up to the caller. `error` is written only on failure and must then be non-null.
bool insertRows(const QSqlDatabase &db,
                const QString &sql,
                const std::vector<QVariantList> &rows,
                QString *error)
{
    QSqlQuery insert(db);
    const auto fail = [&] {
        *error = sql + QStringLiteral(": ") + insert.lastError().text();
        return false;
    };
    if (!insert.prepare(sql))
        return fail();
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec())
            return fail();
    }
    return true;
}

} // namespace sourcesbench
