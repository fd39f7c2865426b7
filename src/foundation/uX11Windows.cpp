#include "uX11Windows.h"

#include "uSendKeys.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

// Xlib's macros (None, Bool, Status, ...) come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
extern "C" {
#include <xdo.h>
}

#include <optional>

namespace {

// Titles are read with up to this many characters.
constexpr int kTitleLength = 512;
// How long activation may take before it counts as failed.
constexpr int kActivationWaitMs = 3000;

TX11Window gRemembered = 0;

int ignoreXError(Display *, XErrorEvent *)
{
    // Another program's window can vanish between listing and reading it;
    // Xlib's default handler would end our process for that.
    return 0;
}

/** One connection to the display for the length of one routine, with X errors ignored. */
class TX11Connection
{
public:
    static std::unique_ptr<TX11Connection> open()
    {
        const QByteArray name = qgetenv("DISPLAY");
        if (name.isEmpty())
            return nullptr;
        Display *display = XOpenDisplay(name.constData());
        if (!display)
            return nullptr;
        // libxdo closes the display itself when it cannot use it (no XTEST).
        xdo_t *xdo = xdo_new_with_opened_display(display, name.constData(), 1);
        if (!xdo)
            return nullptr;
        xdo->quiet = 1;
        return std::unique_ptr<TX11Connection>(new TX11Connection(xdo));
    }

    ~TX11Connection()
    {
        XSync(fXdo->xdpy, False);
        xdo_free(fXdo);
        XSetErrorHandler(fPreviousHandler);
    }
    TX11Connection(const TX11Connection &) = delete;
    TX11Connection &operator=(const TX11Connection &) = delete;

    Display *display() const { return fXdo->xdpy; }
    xdo_t *xdo() const { return fXdo; }
    Window root() const { return DefaultRootWindow(fXdo->xdpy); }
    Atom atom(const char *name) const { return XInternAtom(fXdo->xdpy, name, False); }

    /** The 32-bit items of a property (windows, cardinals, atoms); empty when it is missing. */
    std::vector<unsigned long> longs(Window window, const char *property, Atom type) const
    {
        std::vector<unsigned long> result;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display(),
                               window,
                               atom(property),
                               0,
                               1 << 16,
                               False,
                               type,
                               &actualType,
                               &format,
                               &count,
                               &after,
                               &data)
                == Success
            && data) {
            if (actualType == type && format == 32) {
                // Xlib hands 32-bit items over as longs.
                const auto *items = reinterpret_cast<const unsigned long *>(data);
                result.assign(items, items + count);
            }
            XFree(data);
        }
        return result;
    }

    bool supports(const char *hint) const
    {
        const std::vector<unsigned long> hints = longs(root(), "_NET_SUPPORTED", XA_ATOM);
        return std::find(hints.begin(), hints.end(), atom(hint)) != hints.end();
    }

    /** The managed top-level windows; without a window manager, the root's mapped children. */
    std::vector<Window> topLevelWindows() const
    {
        std::vector<unsigned long> clients = longs(root(), "_NET_CLIENT_LIST", XA_WINDOW);
        if (!clients.empty() || supports("_NET_CLIENT_LIST"))
            return {clients.begin(), clients.end()};
        std::vector<Window> result;
        Window rootReturn = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display(), root(), &rootReturn, &parent, &children, &count) && children) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display(), children[i], &attributes)
                    && attributes.map_state == IsViewable && !attributes.override_redirect)
                    result.push_back(children[i]);
            }
            XFree(children);
        }
        return result;
    }

    /** _NET_WM_NAME, else WM_NAME. */
    QString title(Window window) const
    {
        QString text = utf8Property(window, "_NET_WM_NAME");
        if (text.isEmpty())
            text = wmName(window);
        return text.left(kTitleLength);
    }

    qint64 pid(Window window) const
    {
        const std::vector<unsigned long> values = longs(window, "_NET_WM_PID", XA_CARDINAL);
        return values.empty() ? 0 : qint64(values.front());
    }

    Window activeWindow() const
    {
        const std::vector<unsigned long> values = longs(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return values.empty() ? 0 : values.front();
    }

    Window focusedWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        return focus;
    }

    /** The keyboard focus is on `window` or on one of its descendants. */
    bool focusIsInside(Window window) const
    {
        Window at = focusedWindow();
        // PointerRoot (1) and None (0) are not windows.
        while (at > PointerRoot) {
            if (at == window)
                return true;
            Window rootWindow = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display(), at, &rootWindow, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == rootWindow)
                return false;
            at = parent;
        }
        return false;
    }

private:
    explicit TX11Connection(xdo_t *xdo)
        : fXdo(xdo)
        , fPreviousHandler(XSetErrorHandler(ignoreXError))
    {}

    QString utf8Property(Window window, const char *property) const
    {
        QString text;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        const Atom utf8 = atom("UTF8_STRING");
        if (XGetWindowProperty(display(),
                               window,
                               atom(property),
                               0,
                               kTitleLength,
                               False,
                               utf8,
                               &actualType,
                               &format,
                               &count,
                               &after,
                               &data)
                == Success
            && data) {
            if (actualType == utf8 && format == 8)
                text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
            XFree(data);
        }
        return text;
    }

    QString wmName(Window window) const
    {
        QString text;
        XTextProperty property{};
        if (!XGetWMName(display(), window, &property) || !property.value)
            return text;
        if (property.encoding == XA_STRING) {
            text = QString::fromLatin1(reinterpret_cast<const char *>(property.value),
                                       qsizetype(property.nitems));
        } else {
            char **list = nullptr;
            int count = 0;
            if (Xutf8TextPropertyToTextList(display(), &property, &list, &count) >= Success
                && list) {
                if (count > 0)
                    text = QString::fromUtf8(list[0]);
                XFreeStringList(list);
            }
        }
        XFree(property.value);
        return text;
    }

    xdo_t *fXdo;
    XErrorHandler fPreviousHandler;
};

bool activate(const TX11Connection &connection, Window window)
{
    Display *display = connection.display();
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes))
        return false;
    const bool managed = connection.supports("_NET_ACTIVE_WINDOW");
    if (managed) {
        // The window manager un-minimises, raises and focuses the window.
        xdo_activate_window(connection.xdo(), window);
        XRaiseWindow(display, window);
    } else {
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);

    QDeadlineTimer deadline(kActivationWaitMs);
    for (;;) {
        // The window manager announces the new active window before the
        // client has always taken the keyboard focus; keys typed in between
        // would reach the window that had it.
        const bool active = connection.focusIsInside(window)
                            && (!managed || connection.activeWindow() == window);
        if (active)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

std::optional<Window> findByTitle(const TX11Connection &connection, const QString &title)
{
    const std::vector<Window> windows = connection.topLevelWindows();
    std::vector<QString> titles;
    titles.reserve(windows.size());
    for (Window window : windows)
        titles.push_back(connection.title(window));
    for (size_t i = 0; i < windows.size(); ++i) {
        if (titles[i] == title)
            return windows[i];
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        if (titles[i].compare(title, Qt::CaseInsensitive) == 0)
            return windows[i];
    }
    return std::nullopt;
}

/** The keyboard of an X11 display; keys go to whichever window has the focus (XTEST). */
class TX11KeyTarget final : public TKeyTarget
{
public:
    explicit TX11KeyTarget(std::unique_ptr<TX11Connection> connection)
        : fConnection(std::move(connection))
    {
        Display *display = fConnection->display();
        fKeyboard = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
        fLevel3Mask = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
    }

    ~TX11KeyTarget() override
    {
        if (fKeyboard)
            XkbFreeKeyboard(fKeyboard, 0, True);
    }

    unsigned long focusedWindow() override { return fConnection->focusedWindow(); }

    bool canType(unsigned long keysym) override { return stroke(keysym).has_value(); }

    void sendModifier(TKeyModifier modifier, bool down) override
    {
        const KeySym keysym = modifierKeysym(modifier);
        const unsigned mask = XkbKeysymToModifiers(fConnection->display(), keysym);
        keyEvent(XKeysymToKeycode(fConnection->display(), keysym), down);
        if (down)
            fHeld |= mask;
        else
            fHeld &= ~mask;
    }

    void sendKey(unsigned long keysym, bool down) override
    {
        if (down) {
            const std::optional<TStroke> found = stroke(keysym);
            if (!found)
                return;
            fPressed = *found;
            // Shift or AltGr that the layout needs and the key text did not hold down.
            fPressed.mods &= ~fHeld;
            for (const TModifierKey &key : modifierKeys(fPressed.mods))
                keyEvent(key.code, true);
            keyEvent(fPressed.code, true);
        } else if (fPressed.code != 0) {
            keyEvent(fPressed.code, false);
            const std::vector<TModifierKey> keys = modifierKeys(fPressed.mods);
            for (auto it = keys.rbegin(); it != keys.rend(); ++it)
                keyEvent(it->code, false);
            fPressed = {};
        }
    }

    void toggleNumLock() override
    {
        Display *display = fConnection->display();
        const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbStateRec state{};
        if (mask == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success)
            return;
        XkbLockModifiers(display, XkbUseCoreKbd, mask, (state.locked_mods & mask) ? 0 : mask);
        XSync(display, False);
    }

private:
    struct TStroke
    {
        KeyCode code = 0;
        unsigned mods = 0;
    };
    struct TModifierKey
    {
        KeyCode code = 0;
    };

    static KeySym modifierKeysym(TKeyModifier modifier)
    {
        switch (modifier) {
        case TKeyModifier::Shift:
            return XK_Shift_L;
        case TKeyModifier::Control:
            return XK_Control_L;
        case TKeyModifier::Alt:
            return XK_Alt_L;
        }
        return XK_Shift_L;
    }

    /** The key and the Shift/AltGr state that give the keysym in the current group. */
    std::optional<TStroke> stroke(unsigned long keysym) const
    {
        if (keysym == 0 || !fKeyboard)
            return std::nullopt;
        XkbStateRec state{};
        if (XkbGetState(fConnection->display(), XkbUseCoreKbd, &state) != Success)
            return std::nullopt;
        std::vector<unsigned> candidates{0, ShiftMask};
        if (fLevel3Mask != 0) {
            candidates.push_back(fLevel3Mask);
            candidates.push_back(fLevel3Mask | ShiftMask);
        }
        for (unsigned mods : candidates) {
            // Locked modifiers (Caps Lock) take part: with it on, "a" needs Shift.
            const unsigned coreState = XkbBuildCoreState(mods | state.locked_mods, state.group);
            for (int code = fKeyboard->min_key_code; code <= fKeyboard->max_key_code; ++code) {
                unsigned modsUsed = 0;
                KeySym result = NoSymbol;
                if (XkbTranslateKeyCode(fKeyboard, KeyCode(code), coreState, &modsUsed, &result)
                    && result == keysym)
                    return TStroke{KeyCode(code), mods};
            }
        }
        return std::nullopt;
    }

    std::vector<TModifierKey> modifierKeys(unsigned mods) const
    {
        Display *display = fConnection->display();
        std::vector<TModifierKey> keys;
        if (mods & ShiftMask)
            keys.push_back({XKeysymToKeycode(display, XK_Shift_L)});
        if (fLevel3Mask != 0 && (mods & fLevel3Mask))
            keys.push_back({XKeysymToKeycode(display, XK_ISO_Level3_Shift)});
        return keys;
    }

    void keyEvent(KeyCode code, bool down)
    {
        if (code == 0)
            return;
        charcodemap_t key{};
        key.code = code;
        xdo_send_keysequence_window_list_do(
            fConnection->xdo(), CURRENTWINDOW, &key, 1, down, nullptr, 0);
    }

    std::unique_ptr<TX11Connection> fConnection;
    XkbDescPtr fKeyboard = nullptr;
    unsigned fLevel3Mask = 0;
    unsigned fHeld = 0;
    TStroke fPressed;
};

} // namespace

bool hasX11Display()
{
    return TX11Connection::open() != nullptr;
}

bool isOrvaneRunning()
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    if (!connection)
        return false;
    for (Window window : connection->topLevelWindows()) {
        if (connection->title(window) == QStringLiteral("Orvane")) {
            gRemembered = window;
            return true;
        }
    }
    return false;
}

bool activateWindowByTitle(const QString &title)
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    if (!connection)
        return false;
    const std::optional<Window> window = findByTitle(*connection, title);
    if (!window)
        return false;
    gRemembered = *window;
    return activate(*connection, *window);
}

bool activateWindow(TX11Window window)
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    return connection && activate(*connection, window);
}

void listBrowserWindows(std::vector<TWindowListItem> &list)
{
    list.clear();
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    if (!connection)
        return;
    for (Window window : connection->topLevelWindows()) {
        QString title = connection->title(window);
        if (!title.isEmpty())
            list.push_back({std::move(title), window});
    }
}

TX11Window rememberedWindow()
{
    return gRemembered;
}

TX11Window activeX11Window()
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    return connection ? connection->activeWindow() : 0;
}

qint64 processOfWindow(TX11Window window)
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    return connection && window != 0 ? connection->pid(window) : 0;
}

bool waitForWindowOfProcess(qint64 pid, int timeoutMs, const std::function<bool()> &stillRunning)
{
    return windowOfProcess(pid, timeoutMs, stillRunning) != 0;
}

TX11Window windowOfProcess(qint64 pid, int timeoutMs, const std::function<bool()> &stillRunning)
{
    const std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    if (!connection || pid <= 0)
        return 0;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (Window window : connection->topLevelWindows()) {
            if (connection->pid(window) == pid)
                return window;
        }
        if (deadline.hasExpired() || (stillRunning && !stillRunning()))
            return 0;
        QThread::msleep(20);
    }
}

std::unique_ptr<TKeyTarget> openX11KeyTarget()
{
    std::unique_ptr<TX11Connection> connection = TX11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<TX11KeyTarget>(std::move(connection));
}
