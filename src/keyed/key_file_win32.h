// A key file that one more account may read: the console's installed key, which the presenters'
// group reads (the installer runs as SYSTEM, so the maker's own entry is SYSTEM's).
#pragma once

#include <string>

namespace keyed {

// As CreateKeyFile, readable also by the account or group readerSid ("S-1-5-21-...").
bool CreateKeyFileReadableBy(const std::string& path, const std::string& text,
                             const std::string& readerSid, std::string& error);

} // namespace keyed
