/*
 * Opens shared libraries with dlopen, keeps their handles by absolute path under one mutex, and
 * resolves symbols with dlsym. LibraryLoads and LookUpFunction share that cache, so a library
 * opened through either one is not opened again.
 */
#include "framework/SharedLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <mutex>

namespace framework {

namespace {

std::mutex gMutex;

// Loaded libraries by absolute path. Never unloaded (no dlclose).
QHash<QString, void *> &loaded()
{
    static QHash<QString, void *> libraries;
    return libraries;
}

void *libraryHandle(const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return nullptr;
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    // The lock covers both the look-up and the dlopen, so two threads asking for the same path
    // open it once.
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = loaded().constFind(path);
    if (it != loaded().constEnd())
        return it.value();
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    if (!handle) {
        dlerror(); // clears the message; the look-up just yields nothing
        return nullptr;
    }
    loaded().insert(path, handle);
    return handle;
}

} // namespace

bool LibraryFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool LibraryLoads(const QString &libraryPath)
{
    return libraryHandle(libraryPath) != nullptr;
}

void *LookUpFunction(const QString &libraryPath, const char *name)
{
    if (!name || !*name)
        return nullptr;
    void *handle = libraryHandle(libraryPath);
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(gMutex);
    // Cleared before and after dlsym, so no error message is left behind for the next caller.
    dlerror();
    void *function = dlsym(handle, name);
    dlerror();
    return function;
}

} // namespace framework
