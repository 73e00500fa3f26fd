# Fault injection: copies the client build folder and changes one character of the entry
# document's inline script (a space after its opening tag), leaving everything else as built.
#   cmake -DSOURCE=<dist> -DDESTINATION=<dir> -P tamper_inline_script.cmake
file(REMOVE_RECURSE ${DESTINATION})
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION})
file(READ ${DESTINATION}/index.html document)
string(FIND "${document}" "<script>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the entry document has no inline script to tamper with")
endif()
string(REPLACE "<script>" "<script> " tampered "${document}")
file(WRITE ${DESTINATION}/index.html "${tampered}")
