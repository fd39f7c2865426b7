#pragma once

#include <QString>

#include <vector>

/** The modifiers a key text can hold down: "+" Shift, "^" Ctrl, "%" Alt. */
enum class TKeyModifier { Shift, Control, Alt };

/**
 * One step of a parsed key text, in typing order. Errors are steps too, so
 * that each box appears at its place between the keys typed before and after.
 */
struct TKeyStep
{
    enum Kind {
        ModifierDown,
        ModifierUp,
        Key,     // keysym, pressed and released count times
        NumLock, // toggles the Num Lock state count times, without key events
        Message, // a "SendKeys" box; stops: typing ends there
    };
    Kind kind = Key;
    TKeyModifier modifier = TKeyModifier::Shift; // ModifierDown, ModifierUp
    unsigned long keysym = 0;                    // Key: the X keysym
    int count = 1;                               // Key, NumLock
    QString text;       // Key: the character or key name as written; Message: the box text
    bool stops = false; // Message
};

/**
 * Reads a key text into steps: modifiers, groups, "~", braced key names (any
 * case) with counts, literal braces and plain characters. A "{" without its
 * "}" ends the steps with a stopping "No Close" message; an unknown name gives
 * an "Invalid Key Name" message and typing goes on. Modifiers are released
 * after the next key, or at the ")" of a group, or at the end of the text.
 * Pure: needs no display.
 */
std::vector<TKeyStep> parseSendKeys(const QString &keys);

/**
 * The text with each of "+", "^", "%", "~", "(", ")", "{", "}", "[" and "]" in braces
 * ("{+}", "{{}", "{}}"), so that sendKeys types it literally: a path typed into another
 * program's dialog stays the path, whatever its folders are called. Every other character,
 * "¬" included, stays as it is.
 */
QString escapeKeyText(const QString &text);

/** The X keysym of a braced key name ("PGDN" -> Next), or 0 for an unknown name. */
unsigned long keysymOfKeyName(const QString &upperCaseName);

/** Where the keys go: the focused window of an X11 display, or a recorder in tests. */
class TKeyTarget
{
public:
    virtual ~TKeyTarget();
    /** The window that has the keyboard focus now. */
    virtual unsigned long focusedWindow() = 0;
    /** False when the keyboard layout has no key for the keysym. */
    virtual bool canType(unsigned long keysym) = 0;
    virtual void sendModifier(TKeyModifier modifier, bool down) = 0;
    /** One key event, with the Shift or AltGr the layout needs for the keysym. */
    virtual void sendKey(unsigned long keysym, bool down) = 0;
    virtual void toggleNumLock() = 0;
};

/**
 * Types the key text into the window that has the keyboard focus. wait: runs
 * the own event loop after each key event; slow: pauses 500 ms (clockPause)
 * after each key step. True when the whole text was typed; an empty text, a
 * box on the way, no X11 display or a focus moved to another window during
 * typing give False. Modifiers still down at the end are released.
 */
bool sendKeys(const QString &keys, bool wait, bool slow);

/** sendKeys into a given target (the tests' recorder, or the display's focused window). */
bool sendKeysTo(TKeyTarget &target, const QString &keys, bool wait, bool slow);
