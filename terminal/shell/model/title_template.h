// The template from which the main window's title is made.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

struct TitleFields {
  std::string program;         // &n
  std::string settingsFile;    // &f
  std::string settingsTitle;   // &l
  std::string connection;      // &c
  std::string host;            // &h
  std::string connectionType;  // &t
  std::string status;          // &s
  std::string date;            // &d
  std::string version;         // &v
};

// "&&" gives one ampersand; an unknown field stays as it is.
std::string ExpandTitle(std::string_view pattern, const TitleFields& fields);

}  // namespace terminal
