// A console program built as "merlin" that stands in for the haplotyping program:
//   merlin -d DATA-FILE -p PEDIGREE-FILE -m MAP-FILE --best --horizontal
// It checks that the three input files agree with each other, then writes its report to
// standard output and the haplotypes to "merlin.chr" in the folder it runs in. The report
// begins with the folder and the arguments, so that a test can read how it was started.
//
// LINEACOR_MERLIN_OUTCOME picks what it answers:
//   success         the haplotypes: alleles ordered larger first, founders' mixed ones marked A
//   warning         as success, with a warning in the report
//   badinheritance  two inheritance errors in the report, no haplotype file
//   fatal           a fatal error in the report, no haplotype file
//   uninformative   a haplotype file that says the family told nothing
//   nooutput        a report that names the haplotype file, which is never written
//   never           never ends
// Input files that disagree always give a fatal error naming the fault.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TPerson
{
    std::string family;
    long id = 0, father = 0, mother = 0;
    std::vector<std::pair<long, long>> alleles;
};

struct TInput
{
    std::vector<std::string> markers;
    std::vector<TPerson> persons;
};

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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

bool number(const std::string &text, long &value)
{
    char *end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

// The first fault of the input files, or "" when they agree.
std::string readInput(const std::map<std::string, std::string> &files, TInput &input)
{
    std::vector<std::string> data, map, pedigree;
    if (!readLines(files.at("-d"), data))
        return "the data file " + files.at("-d") + " cannot be read";
    if (!readLines(files.at("-m"), map))
        return "the map file " + files.at("-m") + " cannot be read";
    if (!readLines(files.at("-p"), pedigree))
        return "the pedigree file " + files.at("-p") + " cannot be read";

    for (const std::string &line : data) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() != 2 || fields[0] != "M" || line.rfind(" M ", 0) != 0)
            return "data file line \"" + line + "\" is not a marker";
        input.markers.push_back(fields[1]);
    }
    if (map.empty() || map[0] != "CHR   MARKER     POS")
        return "the map file has no header";
    if (map.size() - 1 != input.markers.size())
        return "the map file and the data file name different numbers of markers";
    double lastPosition = -1;
    for (std::size_t i = 1; i < map.size(); ++i) {
        const std::vector<std::string> fields = fieldsOf(map[i]);
        if (fields.size() != 3 || fields[1] != input.markers[i - 1])
            return "map file line \"" + map[i] + "\" does not name marker " + input.markers[i - 1];
        if (fields[0] != fieldsOf(map[1])[0])
            return "the map file names more than one chromosome";
        const double position = std::strtod(fields[2].c_str(), nullptr);
        if (position <= lastPosition)
            return "map positions do not increase at marker " + fields[1];
        lastPosition = position;
    }

    std::set<long> ids;
    for (const std::string &line : pedigree) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty())
            continue;
        if (fields.size() != 5 + 2 * input.markers.size())
            return "pedigree file line \"" + line + "\" does not have two alleles per marker";
        TPerson person;
        person.family = fields[0];
        long sex = 0;
        if (!number(fields[1], person.id) || !number(fields[2], person.father)
            || !number(fields[3], person.mother) || !number(fields[4], sex) || person.id <= 0
            || (sex != 1 && sex != 2))
            return "pedigree file line \"" + line + "\" has a wrong id or sex";
        if (!input.persons.empty() && person.family != input.persons.front().family)
            return "the pedigree file holds more than one family";
        if (!ids.insert(person.id).second)
            return "individual " + fields[1] + " is listed twice";
        for (std::size_t m = 0; m < input.markers.size(); ++m) {
            long a = 0, b = 0;
            if (!number(fields[5 + 2 * m], a) || !number(fields[6 + 2 * m], b) || a < 0 || b < 0)
                return "pedigree file line \"" + line + "\" has an allele that is not a number";
            person.alleles.emplace_back(a, b);
        }
        input.persons.push_back(person);
    }
    for (const TPerson &person : input.persons)
        for (long parent : {person.father, person.mother})
            if (parent != 0 && !ids.count(parent))
                return "individual " + std::to_string(person.id) + " names parent "
                       + std::to_string(parent) + ", who is not in the pedigree file";
    return "";
}

std::string alleleText(long value, bool mixedFounder)
{
    if (value == 0)
        return "?";
    return std::to_string(value) + (mixedFounder ? "A" : "");
}

bool writeHaplotypes(const TInput &input)
{
    std::ofstream file("merlin.chr", std::ios::binary);
    const std::string family = input.persons.empty() ? "" : input.persons.front().family;
    file << "Most likely haplotypes of family " << family << " (stand-in)\n";
    for (const TPerson &person : input.persons) {
        const bool founder = person.father == 0 && person.mother == 0;
        std::string paternal, maternal;
        for (const auto &[a, b] : person.alleles) {
            const bool mixed = founder && a != 0 && b != 0 && a != b;
            paternal += " " + alleleText(std::max(a, b), mixed);
            maternal += " " + alleleText(std::min(a, b), mixed);
        }
        if (founder) {
            // A founder's haplotypes carry no side: the maternal one comes first.
            file << person.id << "  (FOUNDER)" << maternal << "\n";
            file << person.id << "  (FOUNDER)" << paternal << "\n";
        } else {
            file << person.id << " (PATERNAL)" << paternal << "\n";
            file << person.id << " (MATERNAL)" << maternal << "\n";
        }
        file << "\n";
    }
    return bool(file);
}

} // namespace

int main(int argc, char **argv)
{
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder - 1))
        folder[0] = '\0';
    std::printf("Merlin stand-in\nWorking folder: %s\n", folder);
    for (int i = 1; i < argc; ++i)
        std::printf("Argument: %s\n", argv[i]);

    std::map<std::string, std::string> files;
    std::set<std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-d" || arg == "-p" || arg == "-m") && i + 1 < argc)
            files[arg] = argv[++i];
        else
            options.insert(arg);
    }
    if (files.size() != 3 || options != std::set<std::string>{"--best", "--horizontal"}) {
        std::printf("FATAL ERROR - wrong arguments\nusage: merlin -d DATA -p PEDIGREE -m MAP "
                    "--best --horizontal\n");
        return 1;
    }
    TInput input;
    if (const std::string fault = readInput(files, input); !fault.empty()) {
        std::printf("FATAL ERROR - the input files do not agree\n%s\n", fault.c_str());
        return 1;
    }

    const char *chosen = std::getenv("LINEACOR_MERLIN_OUTCOME");
    const std::string outcome = chosen && *chosen ? chosen : "success";
    const std::string family = input.persons.empty() ? "" : input.persons.front().family;
    const std::string firstMarker = input.markers.empty() ? "" : input.markers.front();
    if (outcome == "never") {
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (outcome == "fatal") {
        std::printf("FATAL ERROR - the stand-in was told to fail\nNo haplotypes for family %s\n",
                    family.c_str());
        return 1;
    }
    if (outcome == "badinheritance") {
        std::printf("Family %s\n", family.c_str());
        std::printf("   [BAD INHERITANCE] marker %s, individual 1\n", firstMarker.c_str());
        std::printf("   [BAD INHERITANCE] marker %s, individual 2\n", firstMarker.c_str());
        std::printf("Haplotypes were not written to merlin.chr\n");
        return 0;
    }
    if (outcome == "nooutput") {
        std::printf("Haplotypes written to merlin.chr\n");
        std::fprintf(stderr, "merlin.chr could not be written: the stand-in writes none\n");
        return 1;
    }
    if (outcome == "uninformative") {
        std::ofstream("merlin.chr", std::ios::binary)
            << "[Uninformative] family " << family << "\n";
        std::printf("Haplotypes written to merlin.chr\n");
        return 0;
    }
    if (outcome == "warning")
        std::printf("   [WARNING] marker %s has a single allele\n", firstMarker.c_str());
    if (!writeHaplotypes(input)) {
        std::fprintf(stderr, "merlin.chr could not be written\n");
        return 1;
    }
    std::printf("Haplotypes written to merlin.chr\n");
    return 0;
}
