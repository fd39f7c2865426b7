#pragma once

#include <QString>

#include <functional>

// Who and where the program runs: the computer's name and the operating system's user name,
// as the log-on records them. Tests replace both so that one machine can play two computers.
namespace identity {

/** The longest name kept; longer names are cut. */
inline constexpr int kMaxNameLength = 255;

/** This computer's host name, at most kMaxNameLength characters. */
QString computerName();
/** The login name of the user the program runs as, at most kMaxNameLength characters. */
QString osUserName();

/**
 * Replace the two answers while one is in place (`TScopedInstance<TComputerNameSource>`,
 * `TScopedInstance<TOSUserNameSource>`: tests; an empty function answers as the system does).
 * The replacement's answers are cut like the system's.
 */
struct TComputerNameSource
{
    std::function<QString()> name;
};
struct TOSUserNameSource
{
    std::function<QString()> name;
};

} // namespace identity
