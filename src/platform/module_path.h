// Where the running program lives: the one place that learns the executable's path and folder.
// Files the system reads or starts are found beside its executable.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The separator between a directory and a name on this system.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The full path of the running executable, or an empty text when it cannot be learned.
std::string ModuleFilePath();

// The executable's folder without a trailing separator; empty when it cannot be learned.
std::string ModuleFolder();

} // namespace platform

inline constexpr std::size_t kPathBufferSize = 260;

// Writes the executable's directory, without a trailing separator, into a 260-byte buffer.
// A path without any separator stays whole; a path that does not fit gives an empty text.
void GetModuleDirectory(char (&buffer)[kPathBufferSize]);

// The executable's directory joined with a file name, e.g. the local address file.
std::string PathBesideModule(const char* fileName);
