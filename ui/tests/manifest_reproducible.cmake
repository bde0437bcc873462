# The page's manifest: the same sources give the same manifest apart from the
# build time; an unchanged page is left alone; a changed file changes the
# digest; a generated file is listed and copied like a page file.
# cmake -DSOURCE=<page> -DWORK=<scratch folder> -DSCRIPT=<write_ui_bundle.cmake> -P ...
cmake_minimum_required(VERSION 3.25)

function(write_bundle dest epoch)
  set(generated "")
  if(GENERATED)
    set(generated "-DGENERATED=${GENERATED}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    ${CMAKE_COMMAND} -DSOURCE=${SOURCE} ${generated} -DDEST=${dest} -DREPOSITORY=${SOURCE} -P ${SCRIPT}
    RESULT_VARIABLE failed)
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

# A generated file: listed with its digest beside the page's files, copied
# into its folder, and a change in it changes the page's digest.
file(WRITE "${WORK}/generated/js/plugin_facts.js" "export const FACT = 1;\n")
set(GENERATED "${WORK}/generated")
write_bundle("${WORK}/a" 2000000000)
read_manifest("${WORK}/a" withFacts)
file(SHA256 "${WORK}/generated/js/plugin_facts.js" factsDigest)
if(NOT withFacts MATCHES "\"js/plugin_facts.js\": \"${factsDigest}\""
   OR NOT withFacts MATCHES "\"js/main.js\": \"[0-9a-f]+\""
   OR NOT EXISTS "${WORK}/a/js/plugin_facts.js")
  message(FATAL_ERROR "the generated file is not in the bundle as listed:\n${withFacts}")
endif()
file(WRITE "${WORK}/generated/js/plugin_facts.js" "export const FACT = 2;\n")
write_bundle("${WORK}/a" 2000000000)
read_manifest("${WORK}/a" changedFacts)
string(REGEX MATCH "\"sha256\": \"[0-9a-f]+\"" factsPageDigest "${withFacts}")
string(REGEX MATCH "\"sha256\": \"[0-9a-f]+\"" changedFactsDigest "${changedFacts}")
file(READ "${WORK}/a/js/plugin_facts.js" copiedFacts)
if(factsPageDigest STREQUAL changedFactsDigest OR NOT copiedFacts MATCHES "FACT = 2")
  message(FATAL_ERROR "a changed generated file kept the page's digest:\n${changedFacts}")
endif()

# A generated file may not stand in for a page file.
file(WRITE "${WORK}/generated/index.html" "<!-- generated -->\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DGENERATED=${GENERATED} -DDEST=${WORK}/clash
  -DREPOSITORY=${SOURCE} -P ${SCRIPT} RESULT_VARIABLE clashFailed OUTPUT_QUIET ERROR_QUIET)
if(NOT clashFailed)
  message(FATAL_ERROR "a generated file with a page file's name was taken")
endif()
file(REMOVE_RECURSE "${WORK}")
