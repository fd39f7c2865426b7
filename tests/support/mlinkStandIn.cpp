// A console program built as "mlink" that stands in for the linkage program, run by the
// fixture's "runml.sh" in the folder that holds its input files:
//   mlink.pre  the pedigree: label, ID, father, mother, sex, affection, class, 0, 0, row
//   mlink.pro  the consultand: label and ID
//   mlink.lop  the loop breakers: label and ID, one a line
//   mlink.dat  the parameter file: line 5 the number of liability classes, then the classes
// It checks that the four files agree, then writes "outfile.dat" with the consultand's genotype
// probabilities taken from the consultand's class line (p0 p1 p2): heterozygote p1 / 2,
// homozygote p2 / 64. Every fault found goes to standard error with exit code 2.
//
// LINEACOR_MLINK_OUTCOME picks what it answers:
//   success        the output above, more than ten lines
//   short          a few lines only
//   nohomozygote   more than ten lines without the genotype lines
//   carrier:H,E    the output above with the texts H and E as the homozygote's and the
//                  heterozygote's probabilities
//   none           no output file, exit code 0
//   fail           a message on standard error, exit code 1, no output file
//   never          never ends
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(const std::string &line)
{
    std::istringstream stream(line);
    std::vector<std::string> fields;
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

bool readLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.back() != '\r') {
            std::fprintf(stderr, "%s: a line without CR LF\n", path.c_str());
            std::exit(2);
        }
        line.pop_back();
        lines.push_back(line);
    }
    return true;
}

[[noreturn]] void fault(const std::string &text)
{
    std::fprintf(stderr, "mlink: %s\n", text.c_str());
    std::exit(2);
}

long number(const std::string &text, const std::string &what)
{
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        fault(what + " is not a number: " + text);
    return value;
}

} // namespace

int main()
{
    const char *chosen = std::getenv("LINEACOR_MLINK_OUTCOME");
    const std::string outcome = chosen ? chosen : "success";
    if (outcome == "never") {
        for (;;)
            pause();
    }
    if (outcome == "fail") {
        std::fprintf(stderr, "mlink: the recombination values could not be read\n");
        return 1;
    }

    std::vector<std::string> pre, pro, lop, dat;
    if (!readLines("mlink.pre", pre) || !readLines("mlink.pro", pro) || !readLines("mlink.lop", lop)
        || !readLines("mlink.dat", dat))
        fault("an input file is missing");
    if (dat.size() < 6)
        fault("mlink.dat is too short");
    const long classes = number(fieldsOf(dat[5]).empty() ? "" : fieldsOf(dat[5])[0], "classes");
    if (classes < 21 || long(dat.size()) < 6 + classes)
        fault("mlink.dat does not hold its classes");

    std::string label;
    std::map<long, long> classOf;
    for (const std::string &line : pre) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() != 10)
            fault("a pedigree line without ten fields: " + line);
        if (label.empty())
            label = f[0];
        if (f[0] != label)
            fault("two families in mlink.pre");
        const long id = number(f[1], "ID");
        if (id != long(classOf.size()) + 1)
            fault("IDs out of order: " + line);
        const long liability = number(f[6], "class");
        if (liability < 1 || liability > classes)
            fault("a class that mlink.dat lacks: " + line);
        const long sex = number(f[4], "sex"), affection = number(f[5], "affection");
        if ((sex != 1 && sex != 2) || (affection != 1 && affection != 2))
            fault("sex or affection out of range: " + line);
        classOf[id] = liability;
    }
    for (const std::string &line : pre) {
        const std::vector<std::string> f = fieldsOf(line);
        for (const int parent : {2, 3}) {
            const long id = number(f[std::size_t(parent)], "parent");
            if (id != 0 && classOf.count(id) == 0)
                fault("a parent not in the pedigree: " + line);
        }
    }
    if (pro.size() != 1 || fieldsOf(pro[0]).size() != 2 || fieldsOf(pro[0])[0] != label)
        fault("mlink.pro does not name one consultand of the family");
    const long consultand = number(fieldsOf(pro[0])[1], "consultand");
    if (classOf.count(consultand) == 0)
        fault("the consultand is not in the pedigree");
    for (const std::string &line : lop) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() != 2 || f[0] != label || classOf.count(number(f[1], "loop breaker")) == 0)
            fault("a loop breaker not in the pedigree: " + line);
    }

    const std::vector<std::string> penetrances =
        fieldsOf(dat[std::size_t(5 + classOf[consultand])]);
    if (penetrances.size() < 3)
        fault("a class line without three penetrances");
    const double heterozygote = std::strtod(penetrances[1].c_str(), nullptr) / 2;
    const double homozygote = std::strtod(penetrances[2].c_str(), nullptr) / 64;

    if (outcome == "none")
        return 0;
    std::ofstream out("outfile.dat", std::ios::binary);
    out << " PROGRAM MLINK (STAND-IN)\r\n";
    if (outcome == "short") {
        out << " NO INFORMATIVE FAMILIES\r\n";
        return 0;
    }
    out << " FAMILY " << label << "\r\n";
    out << " CONSULTAND " << consultand << "  LIABILITY CLASS " << classOf[consultand] << "\r\n";
    out << " LOOPS " << lop.size() << "\r\n";
    out << " INDIVIDUALS " << pre.size() << "\r\n";
    out << " LIABILITY CLASSES " << classes << "\r\n";
    for (int k = 0; k < 5; ++k)
        out << " ITERATION " << k + 1 << " DONE\r\n";
    if (outcome == "nohomozygote") {
        out << " RISK NOT COMPUTED\r\n";
        return 0;
    }
    const std::string given = "carrier:";
    if (outcome.compare(0, given.size(), given) == 0) {
        const std::string texts = outcome.substr(given.size());
        const std::size_t comma = texts.find(',');
        out << "GENOTYPE PROBABILITIES OF THE CONSULTAND\r\nHOMOZYGOTE    "
            << texts.substr(0, comma) << "\r\nHETEROZYGOTE  "
            << (comma == std::string::npos ? "" : texts.substr(comma + 1))
            << "\r\nNORMAL        0.5\r\n";
        return 0;
    }
    char text[160];
    std::snprintf(text,
                  sizeof text,
                  "GENOTYPE PROBABILITIES OF THE CONSULTAND\r\n"
                  "HOMOZYGOTE    %.7f\r\nHETEROZYGOTE  %.7f\r\n"
                  "NORMAL        %.7f\r\n",
                  homozygote,
                  heterozygote,
                  1 - homozygote - heterozygote);
    out << text;
    return 0;
}
