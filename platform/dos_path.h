// DOS paths on Linux. A drive X: is the host directory named by QUILLMAR_DRIVE_X (C: is the home
// directory when that is not set); path components match case-insensitively and new files are
// made in lower case. A path that starts with "/" is a host path as it stands.
#pragma once

#include <string>

// The host path of a DOS path (drive, "\" or "/" separators, any case).
std::string host_path(const std::string& dos_path);
