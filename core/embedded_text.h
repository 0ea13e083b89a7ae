// A text file the build compiled in (cmake/EmbedText.cmake).
#pragma once

#include <cstddef>

namespace px {

struct EmbeddedText {
  const char* name;  // the file's name, without its folder
  const char* text;
};

}  // namespace px
