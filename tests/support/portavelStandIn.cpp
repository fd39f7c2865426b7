// A console program that stands in for the laptop set-up program. It appends one line to the
// file named by the environment variable LINEACOR_PORTAVEL_LOG: the folder it runs in and the
// number of arguments it received, separated by a tab, so that a test can tell where and how it
// was started. Without the variable it does nothing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **)
{
    const char *log = std::getenv("LINEACOR_PORTAVEL_LOG");
    if (!log)
        return 0;
    std::FILE *out = std::fopen(log, "a");
    if (!out) {
        std::perror(log);
        return 1;
    }
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder - 1))
        folder[0] = '\0';
    std::fprintf(out, "%s\t%d\n", folder, argc - 1);
    return std::fclose(out) == 0 ? 0 : 1;
}
