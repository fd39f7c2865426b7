// A small X11 program that stands in for the outside programs the system types
// into. It shows one window and writes every key press and release it receives
// to a log file, one line per event, flushed at once so that a test can read it
// while the program runs:
//     press <keysym name> 0x<modifier state>
//     release <keysym name> 0x<modifier state>
// The state is the core modifier mask before the event (Shift 0x1, Lock 0x2,
// Control 0x4, Mod1 0x8, ...). The keysym is the one the event gives with the
// modifiers applied, as a program would read it ("A" for Shift+a).
//
//   keylogStandIn --title TEXT --log FILE [--time-limit SECONDS]
//                 [--map-delay-ms MS] [--wm-name-only]
//
// --wm-name-only leaves out _NET_WM_NAME, so only the old WM_NAME holds the
// title. --copy-on-ctrl-w FROM TO copies the file FROM to TO at each Ctrl+W, as
// a program would write its export. The program ends on SIGTERM or SIGINT, after the time limit (default
// 60 s, so that a failed test leaves nothing behind for long) or when the X
// server goes away.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int)
{
    gStop = 1;
}

int onIoError(Display *)
{
    // The server has gone (the test bed ended): nothing left to log.
    std::_Exit(0);
}

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: keylogStandIn --title TEXT --log FILE [--time-limit SECONDS] "
                 "[--map-delay-ms MS] [--wm-name-only] [--copy-on-ctrl-w FROM TO]\n");
    return 2;
}

void setTitle(Display *display, Window window, const std::string &title, bool wmNameOnly)
{
    XTextProperty text{};
    char *list[] = {const_cast<char *>(title.c_str())};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(display, window, &text);
        XFree(text.value);
    }
    if (!wmNameOnly) {
        const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display,
                        window,
                        netWmName,
                        utf8,
                        8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title.data()),
                        int(title.size()));
    }
}

void logKey(std::FILE *log, XKeyEvent &event)
{
    char buffer[32];
    KeySym keysym = NoSymbol;
    XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    const char *name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
    const unsigned state = event.state
                           & (ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask
                              | Mod4Mask | Mod5Mask);
    std::fprintf(log,
                 "%s %s 0x%x\n",
                 event.type == KeyPress ? "press" : "release",
                 name ? name : "NoSymbol",
                 state);
    std::fflush(log);
}

/** Copies the file whole; a file that cannot be read or written is left as it is. */
void copyFile(const std::string &from, const std::string &to)
{
    std::FILE *in = std::fopen(from.c_str(), "rb");
    if (!in)
        return;
    std::FILE *out = std::fopen(to.c_str(), "wb");
    if (out) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            std::fwrite(buffer, 1, got, out);
        std::fclose(out);
    }
    std::fclose(in);
}

bool isCtrlW(XKeyEvent &event)
{
    if (event.type != KeyPress || !(event.state & ControlMask))
        return false;
    const KeySym keysym = XLookupKeysym(&event, 0);
    return keysym == XK_w || keysym == XK_W;
}

} // namespace

int main(int argc, char **argv)
{
    std::string title;
    std::string logPath;
    double timeLimit = 60;
    long mapDelayMs = 0;
    bool wmNameOnly = false;
    std::string copyFrom;
    std::string copyTo;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--title" && hasValue)
            title = argv[++i];
        else if (arg == "--log" && hasValue)
            logPath = argv[++i];
        else if (arg == "--time-limit" && hasValue)
            timeLimit = std::atof(argv[++i]);
        else if (arg == "--map-delay-ms" && hasValue)
            mapDelayMs = std::atol(argv[++i]);
        else if (arg == "--wm-name-only")
            wmNameOnly = true;
        else if (arg == "--copy-on-ctrl-w" && i + 2 < argc) {
            copyFrom = argv[++i];
            copyTo = argv[++i];
        }
        else
            return usage();
    }
    if (logPath.empty())
        return usage();

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    std::FILE *log = std::fopen(logPath.c_str(), "w");
    if (!log) {
        std::perror(logPath.c_str());
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keylogStandIn: cannot open the X display\n");
        return 1;
    }
    XSetIOErrorHandler(onIoError);

    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display,
                                              RootWindow(display, screen),
                                              40,
                                              40,
                                              320,
                                              120,
                                              1,
                                              BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    setTitle(display, window, title, wmNameOnly);

    const long pid = long(getpid());
    XChangeProperty(display,
                    window,
                    XInternAtom(display, "_NET_WM_PID", False),
                    XA_CARDINAL,
                    32,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid),
                    1);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    XTextProperty machine{};
    char *hostList[] = {host};
    if (XStringListToTextProperty(hostList, 1, &machine)) {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
    XWMHints *hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);
    XClassHint *classHint = XAllocClassHint();
    classHint->res_name = const_cast<char *>("keylogStandIn");
    classHint->res_class = const_cast<char *>("KeylogStandIn");
    XSetClassHint(display, window, classHint);
    XFree(classHint);

    const double start = monotonicSeconds();
    if (mapDelayMs > 0)
        usleep(useconds_t(mapDelayMs) * 1000);
    XMapWindow(display, window);
    XFlush(display);

    const int fd = ConnectionNumber(display);
    while (!gStop && monotonicSeconds() - start < timeLimit) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                logKey(log, event.xkey);
            if (!copyFrom.empty() && isCtrlW(event.xkey))
                copyFile(copyFrom, copyTo);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100 * 1000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }

    XDestroyWindow(display, window);
    XCloseDisplay(display);
    std::fclose(log);
    return 0;
}
