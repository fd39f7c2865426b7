#pragma once

class QUrl;

/**
 * True for an https address, and for an http one to this computer ("localhost", 127.x.x.x, ::1):
 * whatever the program fetches travels encrypted unless it never leaves the machine.
 */
bool isWebAddressAllowed(const QUrl &address);
