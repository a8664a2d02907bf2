/*
 * Opens the first name that dlopen loads, resolving symbols at once and keeping them local; symbol
 * gives null without a library.
 */
#include "platform/system/LoadedLibrary.h"

#include <dlfcn.h>

namespace sys {

LoadedLibrary::LoadedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if ((library_ = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
}

void* LoadedLibrary::symbol(const char* name) const { return library_ ? dlsym(library_, name) : nullptr; }

}
