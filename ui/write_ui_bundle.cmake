# Copies the editor page into the bundle's UI folder and writes its
# manifest.json: when it was built, from which source revision, and the
# SHA-256 of its files. The same sources give the same manifest apart from
# buildTime, and an unchanged page is left alone, build time included.
#
# cmake -DSOURCE=<page folder> [-DGENERATED=<folder>] -DDEST=<bundle UI folder> -DREPOSITORY=<source root>
#       -P write_ui_bundle.cmake
# GENERATED holds page files the build writes (the tables taken from the
# plug-in's sources); they are laid over the page's own, listed and copied
# like them. A name in both folders is refused: one of them would be lost.
# buildTime honours SOURCE_DATE_EPOCH, as reproducible builds expect.
cmake_minimum_required(VERSION 3.25)

function(json_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Every page file in a fixed order; the digest of the whole page is the
# digest of its sha256sum-style listing.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
set(generatedFiles "")
if(GENERATED)
  file(GLOB_RECURSE generatedFiles RELATIVE "${GENERATED}" "${GENERATED}/*")
  foreach(name IN LISTS generatedFiles)
    if(name IN_LIST files)
      message(FATAL_ERROR "${name} is both a page file and a generated one")
    endif()
  endforeach()
endif()
list(APPEND files ${generatedFiles})
list(REMOVE_ITEM files manifest.json)
list(SORT files)

# Where a listed file comes from.
function(page_file_origin out name)
  if(name IN_LIST generatedFiles)
    set(${out} "${GENERATED}/${name}" PARENT_SCOPE)
  else()
    set(${out} "${SOURCE}/${name}" PARENT_SCOPE)
  endif()
endfunction()

set(listing "")
set(entries "")
foreach(name IN LISTS files)
  page_file_origin(origin "${name}")
  file(SHA256 "${origin}" digest)
  string(APPEND listing "${digest}  ${name}\n")
  json_quote(quoted "${name}")
  if(entries)
    string(APPEND entries ",\n")
  endif()
  string(APPEND entries "    ${quoted}: \"${digest}\"")
endforeach()
string(SHA256 pageDigest "${listing}")

# The commit the page comes from, marked when the page differs from it.
set(revision "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${REPOSITORY}" rev-parse HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(revision "")
  else()
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${REPOSITORY}" status --porcelain -- "${SOURCE}"
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND revision "-modified")
    endif()
  endif()
endif()

string(TIMESTAMP buildTime "%Y-%m-%dT%H:%M:%SZ" UTC)
set(BUILD_TIME_LINE "  \"buildTime\": \"@BUILD_TIME@\",\n")
set(body "{\n  \"name\": \"Pendula\",\n  \"entry\": \"index.html\",\n${BUILD_TIME_LINE}  \"sourceRevision\": \"${revision}\",\n  \"sha256\": \"${pageDigest}\",\n  \"files\": {\n${entries}\n  }\n}\n")

# Unchanged apart from the build time: keep what is there.
set(manifest "${DEST}/manifest.json")
if(EXISTS "${manifest}")
  file(READ "${manifest}" previous)
  string(REGEX REPLACE "\"buildTime\": \"[^\"]*\"" "\"buildTime\": \"@BUILD_TIME@\"" previous "${previous}")
  if(previous STREQUAL body)
    return()
  endif()
endif()

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
foreach(name IN LISTS files)
  get_filename_component(folder "${DEST}/${name}" DIRECTORY)
  page_file_origin(origin "${name}")
  file(COPY "${origin}" DESTINATION "${folder}")
endforeach()
string(REPLACE "@BUILD_TIME@" "${buildTime}" body "${body}")
file(WRITE "${manifest}" "${body}")
