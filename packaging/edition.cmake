# quorvel_edition(): records one edition of packaging/editions.cmake in
# global properties, read by package.cmake:
#   QUORVEL_EDITIONS                the names, in order
#   QUORVEL_EDITION_<NAME>_KIND     and _PRESET, _ARCH, _CODE_PAGE, _DEB_ARCH
function(quorvel_edition name kind preset arch)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "CODE_PAGE;DEB_ARCH" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorvel_edition(${name}): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT kind MATCHES "^(windows|linux)$")
    message(FATAL_ERROR "quorvel_edition(${name}): kind ${kind}, not windows or linux")
  endif()
  if(NOT "${arg_CODE_PAGE}" MATCHES "^(|UTF-8)$")
    message(FATAL_ERROR "quorvel_edition(${name}): activeCodePage ${arg_CODE_PAGE}: only UTF-8")
  endif()
  if(kind STREQUAL "linux" AND "${arg_DEB_ARCH}" STREQUAL "")
    message(FATAL_ERROR "quorvel_edition(${name}): a Linux edition needs its DEB_ARCH")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_EDITIONS ${name})
  foreach(field IN ITEMS kind preset arch)
    string(TOUPPER ${field} key)
    set_property(GLOBAL PROPERTY QUORVEL_EDITION_${name}_${key} ${${field}})
  endforeach()
  set_property(GLOBAL PROPERTY QUORVEL_EDITION_${name}_CODE_PAGE "${arg_CODE_PAGE}")
  set_property(GLOBAL PROPERTY QUORVEL_EDITION_${name}_DEB_ARCH "${arg_DEB_ARCH}")
endfunction()

# quorvel_edition_field(OUT NAME FIELD): one field of an edition.
function(quorvel_edition_field out name field)
  get_property(value GLOBAL PROPERTY QUORVEL_EDITION_${name}_${field})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
