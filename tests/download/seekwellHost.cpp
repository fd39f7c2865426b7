// An outside program's use of the download library: it loads the library by path, calls its
// export and says which Qt application was in place afterwards ("none" when there was none).
//   seekwellHost <library> <number> <folder> <settings file> <section>
#include <QCoreApplication>
#include <QMetaObject>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: seekwellHost library number folder settings section\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    using TLocateFile = void (*)(int32_t, const char *, const char *, const char *);
    const auto locateFile = reinterpret_cast<TLocateFile>(dlsym(library, "locateFile"));
    if (!locateFile) {
        std::fprintf(stderr, "no locateFile in %s\n", argv[1]);
        return 4;
    }
    locateFile(static_cast<int32_t>(std::atoi(argv[2])), argv[3], argv[4], argv[5]);
    const QCoreApplication *application = QCoreApplication::instance();
    std::printf("%s\n", application ? application->metaObject()->className() : "none");
    std::fflush(stdout);
    return dlclose(library) == 0 ? 0 : 5;
}
