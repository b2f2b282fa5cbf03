// The identifier of one data directory: 32 random hexadecimal digits in the file quilport.id
// there, made the first time an export needs it. The UIDs of the exports are made from it, so
// two data directories never give two different contacts the same UID, and one directory gives
// a contact the same UID on every export.
#pragma once

#include <string>

constexpr const char* installation_id_file = "quilport.id";

// The identifier of `data_dir` (a DOS path with its closing separator), made and kept there when
// it has none yet. When it cannot be kept (a data directory this user may not write), "" and
// `why` says so.
std::string installation_id(const std::string& data_dir, std::string& why);

// The parts of installation_id for a sync, which makes no file before it writes to the server:
// the identifier kept in `data_dir` ("" when there is none, and nothing is made), a new one not
// yet kept, and keeping `id` unless the directory has one (false, with `why`, when it could not
// be kept or another was made meanwhile).
std::string kept_installation_id(const std::string& data_dir);
std::string new_installation_id();
bool keep_installation_id(const std::string& data_dir, const std::string& id, std::string& why);

// What the UIDs of one family's export are made from besides the record: the data directory's
// identifier and the family's name, whose case names no other family.
std::string uid_key_of(const std::string& id, const std::string& family);
