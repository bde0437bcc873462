# The page's manifest: the same sources give the same manifest apart from the
# build time; an unchanged page is left alone; a changed file changes the
# digest. cmake -DSOURCE=<page> -DWORK=<scratch folder> -DSCRIPT=<write_ui_bundle.cmake> -P ...
cmake_minimum_required(VERSION 3.25)

function(write_bundle dest epoch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DDEST=${dest} -DREPOSITORY=${SOURCE} -P ${SCRIPT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "writing ${dest} failed")
  endif()
endfunction()

function(read_manifest dest out)
  file(READ "${dest}/manifest.json" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
write_bundle("${WORK}/a" 1000000000)
write_bundle("${WORK}/b" 2000000000)
read_manifest("${WORK}/a" first)
read_manifest("${WORK}/b" second)
if(NOT first MATCHES "\"buildTime\": \"2001-09-09T01:46:40Z\"")
  message(FATAL_ERROR "the build time does not follow SOURCE_DATE_EPOCH:\n${first}")
endif()
string(REGEX REPLACE "\"buildTime\": \"[^\"]*\"" "" firstBody "${first}")
string(REGEX REPLACE "\"buildTime\": \"[^\"]*\"" "" secondBody "${second}")
if(NOT firstBody STREQUAL secondBody)
  message(FATAL_ERROR "the same sources gave different manifests:\n${first}\n${second}")
endif()

# Built again at a later time with nothing changed: the manifest stays.
write_bundle("${WORK}/a" 2000000000)
read_manifest("${WORK}/a" again)
if(NOT again STREQUAL first)
  message(FATAL_ERROR "an unchanged page was rewritten")
endif()

# A changed page file: a new digest, and the copy follows.
file(COPY "${SOURCE}/" DESTINATION "${WORK}/changed")
file(APPEND "${WORK}/changed/index.html" "<!-- changed -->\n")
set(SOURCE "${WORK}/changed")
write_bundle("${WORK}/a" 2000000000)
read_manifest("${WORK}/a" changed)
string(REGEX MATCH "\"sha256\": \"[0-9a-f]+\"" firstDigest "${first}")
string(REGEX MATCH "\"sha256\": \"[0-9a-f]+\"" changedDigest "${changed}")
if(firstDigest STREQUAL changedDigest OR NOT EXISTS "${WORK}/a/js/main.js")
  message(FATAL_ERROR "a changed page kept its digest:\n${changed}")
endif()
file(READ "${WORK}/a/index.html" copied)
if(NOT copied MATCHES "<!-- changed -->")
  message(FATAL_ERROR "the changed page was not copied")
endif()
file(REMOVE_RECURSE "${WORK}")
