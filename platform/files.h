// DOS file services on Linux, one header for callers that use several of them: the path mapping,
// the file object, renames that replace a file, directories, and what a name leads to.
#pragma once

#include "platform/dos_dirs.h"
#include "platform/dos_file.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/file_renames.h"
