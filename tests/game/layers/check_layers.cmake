# Checks the include lines of a game source tree against its layer list.
#
#   cmake -DROOT=<tree> -DLAYERS=<list> -P check_layers.cmake
#
# The list names the tree's folders from the bottom up (lines starting with a lower-case
# letter; others are comments). A file in folder F may include "game/G/..." when G is F or comes
# before F in the list; files directly in the tree's root (the game's registration) may include
# any folder. Every folder of the tree and every folder an include names must be listed. Each
# edge the order does not allow is reported as "<file>:<line>: ..." and the script fails.
if(NOT ROOT OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> -DLAYERS=<list> -P check_layers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(STRINGS "${LAYERS}" _layers REGEX "^[a-z]")
if(NOT _layers)
  message(FATAL_ERROR "${LAYERS} lists no folder")
endif()

file(GLOB_RECURSE _files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(SORT _files)
if(NOT _files)
  message(FATAL_ERROR "${ROOT} holds no .h or .cpp file")
endif()
set(_faults "")
set(_edges 0)
foreach(_file IN LISTS _files)
  set(_own -1)
  if(_file MATCHES "^([^/]+)/")
    set(_folder "${CMAKE_MATCH_1}")
    list(FIND _layers "${_folder}" _own)
    if(_own EQUAL -1)
      string(APPEND _faults "${_file}: folder '${_folder}' is not in the layer list\n")
      continue()
    endif()
  else()
    # The root's own files sit above every folder.
    list(LENGTH _layers _own)
  endif()
  file(STRINGS "${ROOT}/${_file}" _lines)
  set(_lineNo 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _lineNo "${_lineNo} + 1")
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"game/([^/\"]+)/")
      continue()
    endif()
    set(_target "${CMAKE_MATCH_1}")
    math(EXPR _edges "${_edges} + 1")
    list(FIND _layers "${_target}" _at)
    if(_at EQUAL -1)
      string(APPEND _faults "${_file}:${_lineNo}: includes folder '${_target}', which is not in the layer list\n")
    elseif(_at GREATER _own)
      string(APPEND _faults "${_file}:${_lineNo}: includes game/${_target}/, which is above ${_folder} in the layer list\n")
    endif()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_faults)
  message("${_faults}")
  message(FATAL_ERROR "include order broken (list: ${LAYERS})")
endif()
message(STATUS "include order holds: ${_count} files, ${_edges} game includes, layers ${_layers}")
