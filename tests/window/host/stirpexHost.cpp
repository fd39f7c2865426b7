// Drives the main library as the launcher does: loads it by its absolute path, looks each export
// up by name just before calling it, opens it with a reply buffer made of this program's path
// and 508 blanks, logs on by the batch route and closes it. Prints what the library answered.
#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QLibrary>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using TRoutine = void (*)();
using TOpenDll = bool (*)(intptr_t, char *, TRoutine *, TRoutine *);
using TCloseDll = void (*)();
using TIsUserAdministrator = bool (*)(bool *, bool *, char *);

void helpRoutine() {}

template <typename T> T resolve(QLibrary &library, const char *name)
{
    auto *routine = reinterpret_cast<T>(library.resolve(name));
    if (!routine)
        std::fprintf(stderr, "export %s not found: %s\n", name, qPrintable(library.errorString()));
    return routine;
}

/** What the launcher reads of the reply: the letters, the flags and the entries. */
void printReply(const std::string &buffer)
{
    const std::size_t letters = buffer.find_first_of(" $");
    const std::size_t first = buffer.find('_');
    const std::size_t second = first == std::string::npos ? first : buffer.find('_', first + 1);
    std::printf("letters: %s\n", buffer.substr(0, letters).c_str());
    if (letters != std::string::npos && first != std::string::npos && buffer[letters] == '$')
        std::printf("flags: %s\n", buffer.substr(letters + 1, first - letters - 1).c_str());
    if (second != std::string::npos)
        std::printf("entries: %s\n", buffer.substr(first + 1, second - first - 1).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stirpexHost <absolute path of the main library>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(path).isAbsolute()) {
        std::fprintf(stderr, "the library must be given by its absolute path\n");
        return 2;
    }
    QLibrary library(path);
    if (!library.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], qPrintable(library.errorString()));
        return 1;
    }

    int failures = 0;
    std::string reply =
        QCoreApplication::applicationFilePath().toStdString() + std::string(508, ' ');
    TRoutine newIndividual = nullptr;
    TRoutine help = helpRoutine;
    if (auto open = resolve<TOpenDll>(library, "openDll")) {
        const bool ready = open(0, reply.data(), &newIndividual, &help);
        std::printf("openDll: %s\n", ready ? "ready" : "failed");
        printReply(reply);
        failures += ready ? 0 : 1;
    } else {
        ++failures;
    }

    if (auto logOn = resolve<TIsUserAdministrator>(library, "isUserAdministrator")) {
        char name[256] = "@FAMREC@)";
        bool valid = false;
        bool cancelled = true;
        const bool administrator = logOn(&valid, &cancelled, name);
        std::printf("isUserAdministrator: %s, valid %d, cancelled %d, administrator %d\n",
                    name,
                    int(valid),
                    int(cancelled),
                    int(administrator));
        failures += valid && !cancelled && std::strcmp(name, "GEDCOMuser") == 0 ? 0 : 1;
    } else {
        ++failures;
    }

    if (auto close = resolve<TCloseDll>(library, "closedll")) {
        close();
        std::printf("closedll: done\n");
    } else {
        ++failures;
    }
    library.unload();
    return failures == 0 ? 0 : 1;
}
