#include "uSendKeys.h"

#include "uClock.h"
#include "uPresenter.h"
#include "uX11Windows.h"

#include <QCoreApplication>

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct TKeyName
{
    const char *name;
    unsigned long keysym;
};

// Sorted by name (ASCII order, so "F10" comes before "F2") for the binary search.
// NUMLOCK toggles the lock state instead of sending a key; the parser handles it.
constexpr std::array<TKeyName, 41> kKeyNames{{
    {"BACKSPACE", XK_BackSpace},
    {"BKSP", XK_BackSpace},
    {"BREAK", XK_Break},
    {"BS", XK_BackSpace},
    {"CAPSLOCK", XK_Caps_Lock},
    {"CLEAR", XK_Clear},
    {"DEL", XK_Delete},
    {"DELETE", XK_Delete},
    {"DOWN", XK_Down},
    {"END", XK_End},
    {"ENTER", XK_Return},
    {"ESC", XK_Escape},
    {"ESCAPE", XK_Escape},
    {"F1", XK_F1},
    {"F10", XK_F10},
    {"F11", XK_F11},
    {"F12", XK_F12},
    {"F13", XK_F13},
    {"F14", XK_F14},
    {"F15", XK_F15},
    {"F16", XK_F16},
    {"F2", XK_F2},
    {"F3", XK_F3},
    {"F4", XK_F4},
    {"F5", XK_F5},
    {"F6", XK_F6},
    {"F7", XK_F7},
    {"F8", XK_F8},
    {"F9", XK_F9},
    {"HELP", XK_Help},
    {"HOME", XK_Home},
    {"INS", XK_Insert},
    {"LEFT", XK_Left},
    {"NUMLOCK", XK_Num_Lock},
    {"PGDN", XK_Next},
    {"PGUP", XK_Prior},
    {"PRTSC", XK_Print},
    {"RIGHT", XK_Right},
    {"SCROLLLOCK", XK_Scroll_Lock},
    {"TAB", XK_Tab},
    {"UP", XK_Up},
}};

const char *const kNoClose = "No Close";
const char *const kInvalidKeyName = "Invalid Key Name";
const char *const kInvalidCharacter = "Invalid KeyName";
const char *const kFocusMoved =
    "The keyboard focus moved to another window, so typing stopped before the end.";
const char *const kNeedsDisplay = "Keystrokes to other programs need an X11 display.";
constexpr int kSlowPauseMs = 500;

const TKeyName *findKeyName(const QString &upperCaseName)
{
    const QByteArray name = upperCaseName.toLatin1();
    const auto it = std::lower_bound(
        kKeyNames.begin(), kKeyNames.end(), name, [](const TKeyName &entry, const QByteArray &key) {
            return qstrcmp(entry.name, key.constData()) < 0;
        });
    return it != kKeyNames.end() && name == it->name ? &*it : nullptr;
}

/** The keysym a character is typed as; 0 for a control character without a key. */
unsigned long keysymOfCharacter(char32_t c)
{
    switch (c) {
    case U'\t':
        return XK_Tab;
    case U'\r':
    case U'\n':
        return XK_Return;
    case U'\b':
        return XK_BackSpace;
    case 0x1b:
        return XK_Escape;
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return 0;
    // Latin-1 keysyms equal their code points. Layouts type many other
    // characters by older keysyms (the euro sign is EuroSign, not U20AC).
    return c < 0x100 ? c : xkb_utf32_to_keysym(c);
}

bool allDigits(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/** One code point at position i of the text and the number of UTF-16 units it takes. */
std::pair<char32_t, int> codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

class TKeyParser
{
public:
    std::vector<TKeyStep> parse(const QString &keys)
    {
        qsizetype i = 0;
        const qsizetype n = keys.size();
        while (i < n) {
            const QChar c = keys.at(i);
            if (c == u'+' || c == u'^' || c == u'%') {
                press(c == u'+'   ? TKeyModifier::Shift
                      : c == u'^' ? TKeyModifier::Control
                                  : TKeyModifier::Alt);
                ++i;
            } else if (c == u'(') {
                ++fGroupDepth;
                ++i;
            } else if (c == u')') {
                // A ")" without its "(" does nothing.
                if (fGroupDepth > 0 && --fGroupDepth == 0)
                    releaseAll();
                ++i;
            } else if (c == u'~') {
                key(XK_Return, QStringLiteral("~"), 1);
                ++i;
            } else if (c == u'{') {
                // The name holds at least one character, so "{}}" and "{{}" are the braces.
                const qsizetype close = keys.indexOf(u'}', i + 2);
                if (i + 1 >= n || close < 0) {
                    message(QString::fromLatin1(kNoClose), true);
                    return std::move(fSteps);
                }
                braced(keys.mid(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const auto [codePoint, length] = codePointAt(keys, i);
                key(keysymOfCharacter(codePoint), keys.mid(i, length), 1);
                i += length;
            }
        }
        releaseAll();
        return std::move(fSteps);
    }

private:
    void press(TKeyModifier modifier)
    {
        if (std::find(fDown.begin(), fDown.end(), modifier) != fDown.end())
            return;
        TKeyStep step;
        step.kind = TKeyStep::ModifierDown;
        step.modifier = modifier;
        fSteps.push_back(step);
        fDown.push_back(modifier);
    }

    void releaseAll()
    {
        for (auto it = fDown.rbegin(); it != fDown.rend(); ++it) {
            TKeyStep step;
            step.kind = TKeyStep::ModifierUp;
            step.modifier = *it;
            fSteps.push_back(step);
        }
        fDown.clear();
    }

    // Modifiers from "+", "^" and "%" last for one key, unless a group holds them.
    void afterKey()
    {
        if (fGroupDepth == 0)
            releaseAll();
    }

    void key(unsigned long keysym, const QString &text, int count)
    {
        TKeyStep step;
        step.kind = TKeyStep::Key;
        step.keysym = keysym;
        step.text = text;
        step.count = count;
        fSteps.push_back(step);
        afterKey();
    }

    void message(const QString &text, bool stops)
    {
        TKeyStep step;
        step.kind = TKeyStep::Message;
        step.text = text;
        step.stops = stops;
        fSteps.push_back(step);
    }

    // "{name}" or "{name count}"; the name is a key name in any case or one character.
    void braced(const QString &content)
    {
        QString name = content;
        int count = 1;
        const qsizetype blank = content.lastIndexOf(u' ');
        if (blank >= 1 && allDigits(content.mid(blank + 1))) {
            bool ok = false;
            const int parsed = content.mid(blank + 1).toInt(&ok);
            if (ok) {
                name = content.left(blank);
                count = parsed;
            }
        }
        const auto [codePoint, length] = codePointAt(name, 0);
        if (length == name.size()) {
            key(keysymOfCharacter(codePoint), name, count);
            return;
        }
        const QString upper = name.toUpper();
        const TKeyName *entry = findKeyName(upper);
        if (!entry) {
            message(QString::fromLatin1(kInvalidKeyName), false);
            afterKey();
            return;
        }
        if (entry->keysym == XK_Num_Lock) {
            TKeyStep step;
            step.kind = TKeyStep::NumLock;
            step.text = upper;
            step.count = count;
            fSteps.push_back(step);
            afterKey();
            return;
        }
        key(entry->keysym, upper, count);
    }

    std::vector<TKeyStep> fSteps;
    std::vector<TKeyModifier> fDown;
    int fGroupDepth = 0;
};

// The plain box of the key language: caption and text, OK only.
void showSendKeysBox(const QString &text)
{
    TMessageRequest request;
    request.title = QStringLiteral("SendKeys");
    request.instruction = text;
    request.commonButtons = cbOK;
    presenter().showMessage(request);
}

} // namespace

TKeyTarget::~TKeyTarget() = default;

unsigned long keysymOfKeyName(const QString &upperCaseName)
{
    const TKeyName *entry = findKeyName(upperCaseName);
    return entry ? entry->keysym : 0;
}

std::vector<TKeyStep> parseSendKeys(const QString &keys)
{
    return TKeyParser().parse(keys);
}

bool sendKeysTo(TKeyTarget &target, const QString &keys, bool wait, bool slow)
{
    if (keys.isEmpty())
        return false;
    const std::vector<TKeyStep> steps = parseSendKeys(keys);

    // The keys may carry file paths: they must not land in whatever program
    // takes the focus while we type.
    const unsigned long focus = target.focusedWindow();
    std::vector<TKeyModifier> down;
    bool whole = true;
    const auto afterEvent = [wait] {
        if (wait)
            QCoreApplication::processEvents();
    };

    for (const TKeyStep &step : steps) {
        if (step.kind == TKeyStep::ModifierUp) {
            const auto it = std::find(down.begin(), down.end(), step.modifier);
            if (it != down.end()) {
                target.sendModifier(step.modifier, false);
                down.erase(it);
                afterEvent();
            }
            continue;
        }
        if (step.kind == TKeyStep::Message) {
            showSendKeysBox(step.text);
            whole = false;
            if (step.stops)
                break;
            continue;
        }
        if (target.focusedWindow() != focus) {
            showSendKeysBox(QString::fromLatin1(kFocusMoved));
            whole = false;
            break;
        }
        switch (step.kind) {
        case TKeyStep::ModifierDown:
            target.sendModifier(step.modifier, true);
            down.push_back(step.modifier);
            afterEvent();
            break;
        case TKeyStep::Key:
            if (!target.canType(step.keysym)) {
                showSendKeysBox(QString::fromLatin1(kInvalidCharacter));
                whole = false;
                break;
            }
            for (int i = 0; i < step.count; ++i) {
                target.sendKey(step.keysym, true);
                afterEvent();
                target.sendKey(step.keysym, false);
                afterEvent();
            }
            if (slow)
                clockPause(kSlowPauseMs);
            break;
        case TKeyStep::NumLock:
            for (int i = 0; i < step.count; ++i)
                target.toggleNumLock();
            afterEvent();
            if (slow)
                clockPause(kSlowPauseMs);
            break;
        default:
            break;
        }
    }

    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        target.sendModifier(*it, false);
        afterEvent();
    }
    return whole;
}

bool sendKeys(const QString &keys, bool wait, bool slow)
{
    if (keys.isEmpty())
        return false;
    const std::unique_ptr<TKeyTarget> target = openX11KeyTarget();
    if (!target) {
        showSendKeysBox(QString::fromLatin1(kNeedsDisplay));
        return false;
    }
    return sendKeysTo(*target, keys, wait, slow);
}

QString escapeKeyText(const QString &text)
{
    static const QString special = QStringLiteral("+^%~(){}[]");
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (special.contains(c)) {
            escaped += u'{';
            escaped += c;
            escaped += u'}';
        } else {
            escaped += c;
        }
    }
    return escaped;
}
