// Resolution of versioned file names: a name that names an attribute file ("#ATTRIBUTE" on its
// first line, the version on its second) becomes the name, a point and the version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Replaces the name by "%s.%d" with its current version when it names an attribute file.
void resolve_version_name(std::string& name);
/// The file opens, its first line begins with "#ATTRIBUTE" ignoring case.
bool is_attribute_file(std::string_view name);
/// The version from the second line of an attribute file; false when there is none to take.
bool read_attribute_version(std::string_view name, int32_t& version);
