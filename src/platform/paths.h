// Where the client keeps its files.
#pragma once

#include <optional>
#include <string>

namespace vorlan {

// <runtime> = $XDG_RUNTIME_DIR/vorlan, or /tmp/vorlan-<uid> without it.
// Created with mode 0700; refused (nullopt, reason in `error`) when another
// user owns it or others may read it.
std::optional<std::string> RuntimeDir(std::string* error = nullptr);

// $XDG_STATE_HOME/vorlan (default ~/.local/state/vorlan), created on demand.
std::string StateDir();

// Folder of the running executable.
std::string ProgramDir();

}  // namespace vorlan
