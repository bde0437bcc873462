# The hosted download (the cache, the https transfer and the zip extractor)
# compiled once with the fuzzers' instrumentation, for
# the fuzzers whose inputs reach it: the controller's bank control fetches
# hosted packs, the processor's restore looks into the cache.
find_package(CURL REQUIRED)
find_package(LibArchive REQUIRED)
set(_pendula_hosted_bank_fuzz_sources)
foreach(_file hosted_bank hosted_bank_settings hosted_bank_linux https_download_linux zip_unpack_linux)
  list(APPEND _pendula_hosted_bank_fuzz_sources "${PROJECT_SOURCE_DIR}/banks/${_file}.cpp")
endforeach()
add_library(pendula_hosted_bank_fuzzing STATIC ${_pendula_hosted_bank_fuzz_sources})
target_include_directories(pendula_hosted_bank_fuzzing PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(pendula_hosted_bank_fuzzing PUBLIC pendula_document_fuzzing CURL::libcurl LibArchive::LibArchive)
target_compile_options(pendula_hosted_bank_fuzzing PRIVATE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
pendula_target_defaults(pendula_hosted_bank_fuzzing)
