// DOS paths on Linux. A drive X: is the host directory named by QUILLMAR_DRIVE_X (C: is the home
// directory when that is not set); path components match case-insensitively and new files are
// made in lower case. A path that starts with "/" is a host path as it stands.
#pragma once

#include <string>
#include <vector>

// The host path of a DOS path (drive, "\" or "/" separators, any case).
std::string host_path(const std::string& dos_path);

// A DOS path split as host_path reads it: the host directory of its drive (or of the root for a
// path from "\\", "/" for a host path, "" for a relative one) and its components.
void dos_path_parts(const std::string& dos_path, std::string& base,
                    std::vector<std::string>& parts);
