# The includes run one way: the controls of window/ tell what happened only
# through Qt's own API and never include the accessibility layer
# (window/accessible/), which reads them; the form (Unit2.*) uses both.
#   cmake -DSOURCE_DIR=... -P includes_one_way.cmake
file(GLOB controls ${SOURCE_DIR}/window/*.h ${SOURCE_DIR}/window/*.cpp)
set(against "")
foreach(file ${controls})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "^Unit2\\.")
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]window/accessible/")
  foreach(line ${lines})
    string(APPEND against "\n  window/${name}: ${line}")
  endforeach()
endforeach()
if(against)
  message(FATAL_ERROR "controls that include the accessibility layer:${against}")
endif()
