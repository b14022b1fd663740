#pragma once
// The program the desktop has registered for HTML files, found and started
// through GIO, the desktop's own registry of applications.
#include <QString>

namespace bw {

// The desktop entry ID of the default program for text/html (for example
// "firefox-esr.desktop"); empty when none is registered.
QString DefaultHtmlProgram();

// Starts the registered program `desktopId` with `address` as the address it
// is to show. False when there is no such program or it could not be started.
bool StartRegisteredProgram(const QString& desktopId, const QString& address);

}  // namespace bw
