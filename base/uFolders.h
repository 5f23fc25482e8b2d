// uFolders: which folders a file dialog may start in.
#pragma once

#include <string>
#include <vector>

/// True for a folder of a pseudo file system (/proc, /sys, /dev and the like), whose files a dialog
/// must never start in: reading them to guess a type can block for good (/proc/kmsg) or never end.
bool IsPseudoFolder(const std::string& path);

/// The first of the candidates that is an existing folder of an ordinary file system; otherwise the
/// home folder, or "/" when there is none.
std::string SafeStartFolder(const std::vector<std::string>& candidates);
