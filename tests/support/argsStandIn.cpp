// A console program that stands in for the outside programs the system starts
// and waits for. It writes the folder it runs in and each argument it received,
// one per line, to the file named by its first argument, after a short pause,
// so that a test can tell whether the caller waited for its end:
//   argsStandIn OUTPUT-FILE [ARGUMENTS...]
// The file appears whole (written beside it, then renamed) or not at all.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: argsStandIn OUTPUT-FILE [ARGUMENTS...]\n");
        return 2;
    }
    usleep(300 * 1000);

    const std::string target = argv[1];
    const std::string partial = target + ".partial";
    std::FILE *out = std::fopen(partial.c_str(), "w");
    if (!out) {
        std::perror(partial.c_str());
        return 1;
    }
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder - 1))
        folder[0] = '\0';
    std::fprintf(out, "%s\n", folder);
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        return 1;
    }
    return 0;
}
