# Compiles text files into a target as an array of {name, text}: a build
# never looks for its data files. The files' changes re-run the configure.
#   pentalux_embed_text(<target> <symbol> <folder> <glob>)
# defines px::k<symbol>[] (ended by {nullptr, nullptr}) and px::k<symbol>Count
# of type px::EmbeddedText (core/embedded_text.h), the files in name order.
function(pentalux_embed_text target symbol folder glob)
  file(GLOB _files CONFIGURE_DEPENDS ${folder}/${glob})
  list(SORT _files)
  set(_entries "")
  foreach(_file ${_files})
    file(READ ${_file} _text)
    get_filename_component(_name ${_file} NAME)
    string(APPEND _entries "    {\"${_name}\", R\"embedded(${_text})embedded\"},\n")
  endforeach()
  set(_out ${CMAKE_BINARY_DIR}/generated/${symbol}.cpp)
  # No absolute path in the source: a clone elsewhere compiles it from the cache.
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${folder})
  # Written beside and copied only when it differs: an unchanged file is not compiled again.
  file(WRITE ${_out}.new "// Generated from ${_folder}/${glob} by the build.
#include \"core/embedded_text.h\"

namespace px {
extern const EmbeddedText k${symbol}[];
extern const size_t k${symbol}Count;
const EmbeddedText k${symbol}[] = {
${_entries}    {nullptr, nullptr}};
const size_t k${symbol}Count = sizeof(k${symbol}) / sizeof(k${symbol}[0]) - 1;
}  // namespace px
")
  file(COPY_FILE ${_out}.new ${_out} ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE ${_out})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_files})
endfunction()
