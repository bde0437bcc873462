# The hosted download (the cache and the steps that run the hosted-bank
# helper) compiled once with the fuzzers' instrumentation, for the fuzzers
# whose inputs reach it: the controller's bank control fetches hosted packs,
# the processor's restore looks into the cache. No helper sits beside a
# fuzzer, so a fetch that gets that far fails at once.
set(_pendula_hosted_bank_fuzz_sources)
foreach(_file hosted_bank hosted_bank_settings hosted_bank_linux hosted_bank_exchange hosted_bank_helper_linux)
  list(APPEND _pendula_hosted_bank_fuzz_sources "${PROJECT_SOURCE_DIR}/banks/${_file}.cpp")
endforeach()
add_library(pendula_hosted_bank_fuzzing STATIC ${_pendula_hosted_bank_fuzz_sources})
target_include_directories(pendula_hosted_bank_fuzzing PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(pendula_hosted_bank_fuzzing PUBLIC pendula_document_fuzzing pendula_subprocess pendula_module_image)
target_compile_options(pendula_hosted_bank_fuzzing PRIVATE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
pendula_target_defaults(pendula_hosted_bank_fuzzing)
