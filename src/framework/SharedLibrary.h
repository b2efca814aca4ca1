#pragma once
#include <QString>

// Looking a function up by name in a shared library that is loaded at run
// time. A library is loaded once per path and stays loaded for the rest of
// the program: it may hold an open device, and unloading it then would pull
// the code from under the device's handle.
namespace framework {

// True when a file (or a link to a file) is at this path.
bool LibraryFileExists(const QString &path);

// Loads the library at this path (made absolute first, so that no search
// path is walked) if it is not loaded yet. True when it is loaded.
bool LibraryLoads(const QString &libraryPath);

// The address of the function with this exported name in the library at
// libraryPath, loading the library on first use; nullptr when the file is
// missing, cannot be loaded, or has no such function. A library that could
// not be loaded is tried again at the next look-up.
void *LookUpFunction(const QString &libraryPath, const char *name);

} // namespace framework
