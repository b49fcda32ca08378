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

// Folder of the running executable, with every symbolic link on the way
// resolved: started through /usr/bin/vorlan, the folder the program file
// really lies in. The files the program needs lie beside that folder.
std::string ProgramDir();

// The sound files and the chat's word list: <program folder>/../common
// (build/common beside build/bin; installed, a link to the shared data).
std::string DataDir();

}  // namespace vorlan
