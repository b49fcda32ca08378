// The program's parts that load on first use (sound, web pages) live in
// modules beside it; each has one factory function.
#pragma once

#include <string>

namespace vorlan::qt {

// Opens the module at `path` and finds `symbol` in it; null when either
// fails, after printing "vorlan: <failure>: <why>".
void* ModuleFactory(const std::string& path, const char* symbol, const char* failure);

}  // namespace vorlan::qt
