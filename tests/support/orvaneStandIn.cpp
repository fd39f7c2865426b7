// Stands in for the earlier pedigree program, which is started without arguments: it becomes
// a key-logging window titled "Orvane" (keylogStandIn, in this same process) that writes its
// "export" at Ctrl+W by copying a fixture GEDCOM file. The environment names the files:
//     ORVANE_STANDIN_LOG      the key log
//     ORVANE_STANDIN_FIXTURE  the GEDCOM file copied at Ctrl+W (none: nothing is written)
//     ORVANE_STANDIN_TARGET   where it is copied to
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main()
{
    const char *log = std::getenv("ORVANE_STANDIN_LOG");
    const char *fixture = std::getenv("ORVANE_STANDIN_FIXTURE");
    const char *target = std::getenv("ORVANE_STANDIN_TARGET");
    std::vector<std::string> arguments = {LINEACOR_KEYLOG_STANDIN,
                                          "--title",
                                          "Orvane",
                                          "--log",
                                          log ? log : "/dev/null",
                                          "--time-limit",
                                          "60"};
    if (fixture && *fixture && target && *target) {
        arguments.push_back("--copy-on-ctrl-w");
        arguments.push_back(fixture);
        arguments.push_back(target);
    }
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The same process: whoever started it finds the window by this process's id.
    execv(argv[0], argv.data());
    std::perror(argv[0]);
    return 1;
}
