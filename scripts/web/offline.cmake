# Writes the site's service worker (web/service_worker.js.in) with the list of every other file
# of the site and a version made of their hashes, so that any change of the site is a new
# worker, which the browser takes at the next start.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -P offline.cmake
file(GLOB_RECURSE _files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM _files service_worker.js)
list(SORT _files)
set(_sums "")
set(_list "")
foreach(_f IN LISTS _files)
  file(SHA256 ${SITE}/${_f} _sum)
  string(APPEND _sums "${_sum}  ${_f}\n")
  list(APPEND _list "\"${_f}\"")
endforeach()
string(SHA256 _version "${_sums}")
string(SUBSTRING ${_version} 0 16 NAPPET_SITE_VERSION)
list(JOIN _list ", " _joined)
set(NAPPET_SITE_FILES "[${_joined}]")
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
