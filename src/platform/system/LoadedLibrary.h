#pragma once

#include <initializer_list>

namespace sys {

// A shared library loaded when a feature first needs it rather than at every
// start, with its functions found by name. The library stays loaded for the
// rest of the run.
class LoadedLibrary {
public:
    // The first of `names` that loads.
    explicit LoadedLibrary(std::initializer_list<const char*> names);

    // Points `function` at the library's function `name` (null when missing).
    template <class Function>
    void bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(symbol(name));
        complete_ = complete_ && function;
    }
    // Loaded, and every bound function found.
    bool complete() const { return library_ && complete_; }

private:
    void* symbol(const char* name) const;

    void* library_ = nullptr;
    bool complete_ = true;
};

}
